#pragma once
// The linetype manager: a drawing's linetypes with their samples, names,
// descriptions, dash patterns and use counts; the active linetype, the two
// linetype scales and the linetype files.
#include "kzvlib/ui/KZVDialog.h"
#include "tavlin/DDXEdit.h"
#include "tavlin/DDXVector.h"
#include "tavlin/ui/DDXDialogBase.h"
#include "zeichna/propui/LinetypeRecords.h"
#include "zeichna/propui/ui/OwnerDrawnList.h"

namespace Zeichna {

class CDxfDraw;

// The dialog's list 1562: one row per record, drawn with its sample.
class CLinetypeList : public OwnerDrawnList {
public:
    static constexpr int kId = 1562;
    explicit CLinetypeList(wxWindow* parent);

    void Init(const SymbolTable& table);
    void Fill(const SymbolTable& table);
    void Reload(const SymbolTable& table);
    bool IsNameUnique(const std::wstring& name) const { return m_records.IsNameUnique(name); }
    bool StoreRecord(const LinetypeRecord& record);
    void NewLinetype();
    bool CanDelete() const { return m_records.CanDelete(); }
    void DeleteLinetype();
    bool IsInitialized() const { return m_bInitialized; }

    LinetypeRecords m_records;

protected:
    void CurrentRowChanged(int oldRow, int newRow) override
    {
        m_records.SetCurrent(newRow);
        OwnerDrawnList::CurrentRowChanged(oldRow, newRow);
    }

private:
    void DrawCell(CDC& dc, int row, int column, const RECT& cell, bool selected, bool focused) const;
    bool m_bInitialized = false;
};

class CLinetypeDlg : public Tavlin::DDXDialogBase<KZVLib::CKZVDialog> {
public:
    static constexpr int kTemplateId = 1560;
    enum : int {
        IDC_ACTIVE = 1561,
        IDC_NAME = 1563,
        IDC_DESCRIPTION = 1564,
        IDC_PATTERN = 1565,
        IDC_GLOBALSCALE = 1566,
        IDC_NEWSCALE = 1567,
        IDC_SETACTIVE = 1568,
        IDC_NEW = 1569,
        IDC_DELETE = 1570,
        IDC_EXPORT = 1582,
        IDC_IMPORT = 1583
    };

    class DDXName : public Tavlin::DDXString {
    public:
        DDXName(CLinetypeDlg& dialog) : DDXString(IDC_NAME, OnKillFocus), m_dialog(dialog) {}
        void Validate(ui::DataExchange* pDX) override;

    private:
        CLinetypeDlg& m_dialog;
    };

    // The dash pattern: up to twelve lengths of -100 to 100; the text as
    // typed is kept, so that a refusal points at the element.
    class DDXPattern : public Tavlin::DDXDoubleVector {
    public:
        DDXPattern();
        void Parse(std::wstring& text) override;
        void Validate(ui::DataExchange* pDX) override;
        const std::wstring& GetTyped() const { return m_typed; }

    private:
        std::wstring m_typed;
    };

    CLinetypeDlg(CDxfDraw* draw, wxWindow* parent);

    int OnInitDialog() override;
    void OnOK() override;
    void PreTranslateData(ui::DataExchange* pDX) override;
    void PostTranslateData(ui::DataExchange* pDX) override;
    void ControlNotify(Tavlin::ControlEvent& event, bool adjusting) override;
    bool OnCommand(int code, int id, wxWindow* control) override;

    // The list into the drawing's table.
    void UpdateTable();
    CLinetypeList* GetList() const { return m_pList; }
    const LinetypeRecord& GetBuffer() const { return m_buffer; }

private:
    void OnCurrentChanged();
    bool OnEndLabelEdit(int row, const std::wstring* text);
    // Every linetype made here must carry a valid name before the table sees it.
    bool CheckNewRecords();
    void SetActive();
    void Export();
    void Import();

    CDxfDraw* m_pDraw;
    CLinetypeList* m_pList = nullptr;
    LinetypeRecord m_buffer;
    DDXName m_ddxName{*this};
    Tavlin::DDXString m_ddxDescription{IDC_DESCRIPTION, Tavlin::DDXControl::OnKillFocus};
    DDXPattern m_ddxPattern;
    Tavlin::DDXDouble m_ddxGlobalScale{IDC_GLOBALSCALE, Tavlin::DDXControl::Manual};
    Tavlin::DDXDouble m_ddxNewScale{IDC_NEWSCALE, Tavlin::DDXControl::Manual};
};

} // namespace Zeichna

// Runs the linetype manager for a drawing; on OK the table and the drawing's
// entities take the changes. 1 on OK.
int DxfLtypesDlg(Zeichna::CDxfDraw* draw);
