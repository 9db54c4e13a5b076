#include "platform/ui/DialogPlacement.h"

#include "platform/fw/Profile.h"

#include <wx/persist.h>
#include <wx/toplevel.h>

namespace ui {

namespace {

// The toolkit's persistence over the profile store: the section is the
// object's name, the key the setting's.
class ProfilePersistence : public wxPersistenceManager {
public:
    bool SaveValue(const wxPersistentObject& who, const wxString& name, bool value) override
    {
        return Write(who, name, value ? 1 : 0);
    }
    bool SaveValue(const wxPersistentObject& who, const wxString& name, int value) override
    {
        return Write(who, name, value);
    }
    bool SaveValue(const wxPersistentObject& who, const wxString& name, long value) override
    {
        // Placements are window coordinates: they fit 32 bits.
        return Write(who, name, static_cast<int32_t>(value));
    }
    bool SaveValue(const wxPersistentObject& who, const wxString& name, wxString value) override
    {
        return fw::AppProfile().WriteString(Section(who), name.ToStdWstring(), value.ToStdWstring());
    }
    bool RestoreValue(const wxPersistentObject& who, const wxString& name, bool* value) override
    {
        int32_t v = 0;
        if (!Read(who, name, v)) return false;
        *value = v != 0;
        return true;
    }
    bool RestoreValue(const wxPersistentObject& who, const wxString& name, int* value) override
    {
        int32_t v = 0;
        if (!Read(who, name, v)) return false;
        *value = v;
        return true;
    }
    bool RestoreValue(const wxPersistentObject& who, const wxString& name, long* value) override
    {
        int32_t v = 0;
        if (!Read(who, name, v)) return false;
        *value = v;
        return true;
    }
    bool RestoreValue(const wxPersistentObject& who, const wxString& name, wxString* value) override
    {
        const fw::Profile& p = fw::AppProfile();
        if (!p.HasKey(Section(who), name.ToStdWstring())) return false;
        *value = p.GetString(Section(who), name.ToStdWstring(), L"");
        return true;
    }

private:
    static std::wstring Section(const wxPersistentObject& who) { return who.GetName().ToStdWstring(); }
    static bool Write(const wxPersistentObject& who, const wxString& name, int32_t value)
    {
        return fw::AppProfile().WriteInt(Section(who), name.ToStdWstring(), value);
    }
    static bool Read(const wxPersistentObject& who, const wxString& name, int32_t& value)
    {
        const fw::Profile& p = fw::AppProfile();
        if (!p.HasKey(Section(who), name.ToStdWstring())) return false;
        value = p.GetInt(Section(who), name.ToStdWstring(), 0);
        return true;
    }
};

// A window's placement under a name of our choosing. It is kept when the
// window hides, while the window is whole; the window's end only unregisters.
class Placement : public wxPersistentObject, private wxTopLevelWindow::GeometrySerializer {
public:
    Placement(wxTopLevelWindow* window, const wxString& name) : wxPersistentObject(window), m_name(name)
    {
        window->Bind(wxEVT_SHOW, &Placement::OnShow, this);
        window->Bind(wxEVT_DESTROY, &Placement::OnDestroy, this);
    }

    void Save() const override { Window()->SaveGeometry(*this); }
    bool Restore() override { return Window()->RestoreToGeometry(*this); }
    wxString GetKind() const override { return "Placement"; }
    wxString GetName() const override { return m_name; }

private:
    wxTopLevelWindow* Window() const { return static_cast<wxTopLevelWindow*>(GetObject()); }
    bool SaveField(const wxString& name, int value) const override { return SaveValue(name, value); }
    bool RestoreField(const wxString& name, int* value) override { return RestoreValue(name, value); }

    void OnShow(wxShowEvent& event)
    {
        event.Skip();
        if (!event.IsShown()) Save();
    }
    void OnDestroy(wxWindowDestroyEvent& event)
    {
        event.Skip();
        // Deletes this object.
        if (event.GetEventObject() == GetObject()) wxPersistenceManager::Get().Unregister(GetObject());
    }

    wxString m_name;
};

wxPersistenceManager& Manager()
{
    static ProfilePersistence manager;
    static const bool installed = (wxPersistenceManager::Set(manager), true);
    (void)installed;
    return wxPersistenceManager::Get();
}

} // namespace

void KeepPlacement(wxTopLevelWindow* window, const wxString& name, bool restore)
{
    if (restore) Manager().RegisterAndRestore(window, new Placement(window, name));
    else Manager().Register(window, new Placement(window, name));
}

} // namespace ui
