#pragma once
// The toolkit's print and preview over the plan view's print protocol.
#include "program/windows/planview/PlanViewPrinting.h"

#include <wx/print.h>

#include <string>

class wxWindow;

// One job of the view's current print mode: the page range, the continue
// flag per page, the begin and end of the job and each page go to the view.
class ViewPrintout : public wxPrintout {
public:
    ViewPrintout(CColvexView& view, bool preview);
    void GetPageInfo(int* minPage, int* maxPage, int* pageFrom, int* pageTo) override;
    bool HasPage(int page) override;
    void OnBeginPrinting() override;
    void OnEndPrinting() override;
    bool OnPrintPage(int page) override;

private:
    CColvexView& m_view;
    ViewPrintInfo m_info;
};

// A job of the view's print mode into a PDF file on paper of mmW x mmH;
// false when nothing was printed or the file could not be written.
bool PrintViewToPdf(CColvexView& view, const std::string& path, int mmW, int mmH);

// Installs the runner that posts to the view and runs print and preview
// over frame; print data (a file to print into) may be given for tests.
void InstallPlanViewPrinting(wxWindow* frame, wxPrintData* data = nullptr);
