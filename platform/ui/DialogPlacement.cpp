/*
 * Keeps window placements in the profile store and positions windows on the screen. KeepPlacement
 * registers a Placement with the toolkit's persistence manager; the Placement lets the window
 * serialize its geometry field by field, and each field goes through ProfilePersistence into the
 * section named after the placement. Saving happens when the window hides, restoring at
 * registration if asked for. PlaceClearOf is separate from the store and works from the window's
 * present size and its display's work area.
 */
#include "platform/ui/DialogPlacement.h"

#include "platform/fw/Profile.h"

#include <wx/display.h>
#include <wx/persist.h>
#include <wx/toplevel.h>

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace ui {

namespace {

// The toolkit's persistence over the profile store: the section is the
// object's name, the key the setting's.
class ProfilePersistence : public wxPersistenceManager {
public:
    // Numbers and flags share one stored form, a 32-bit integer, with a flag kept as 1 or 0.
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
        // The key is looked up first, so a stored empty text counts as restored while a missing
        // key returns false and leaves the caller's value alone.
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
        // GetInt alone could not tell a missing key from a stored 0, so the key is checked first;
        // on false the value is untouched.
        if (!p.HasKey(Section(who), name.ToStdWstring())) return false;
        value = p.GetInt(Section(who), name.ToStdWstring(), 0);
        return true;
    }
};

// A window's placement under a name of our choosing. It is kept when the
// window hides, while the window is whole; the window's end only unregisters.
class Placement : public wxPersistentObject, private wxTopLevelWindow::GeometrySerializer {
public:
    // Both handlers are bound to this object, which therefore has to live as long as the window
    // can still send these events; OnDestroy ends the registration.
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
    // Destroy events of child windows travel up to here too, so the sender is compared with the
    // window itself; without that, the first child destroyed would end the registration.
    void OnDestroy(wxWindowDestroyEvent& event)
    {
        event.Skip();
        // Deletes this object.
        if (event.GetEventObject() == GetObject()) wxPersistenceManager::Get().Unregister(GetObject());
    }

    wxString m_name;
};

// The static initialisers run once, on the first call, and install the profile-backed manager
// before anything is registered through it.
wxPersistenceManager& Manager()
{
    static ProfilePersistence manager;
    static const bool installed = (wxPersistenceManager::Set(manager), true);
    (void)installed;
    return wxPersistenceManager::Get();
}

} // namespace

// The manager takes ownership of the new Placement. With restore false the result is false, and
// the window keeps its position.
bool KeepPlacement(wxTopLevelWindow* window, const wxString& name, bool restore)
{
    if (restore) return Manager().RegisterAndRestore(window, new Placement(window, name));
    Manager().Register(window, new Placement(window, name));
    return false;
}

wxRect WorkAreaOf(const wxWindow* window)
{
    // A null window, or one that is on no display, falls back to display 0.
    const int found = window ? wxDisplay::GetFromWindow(window) : wxNOT_FOUND;
    return wxDisplay(found == wxNOT_FOUND ? 0u : static_cast<unsigned>(found)).GetClientArea();
}

// Tries each pairing of the listed x and y positions and takes the one with the least cover, then
// the nearest. For a work area of 1920 by 1080 at 0,0, keepClear 400 by 300 at 100,100 and a
// window of 300 by 200, the place 500,100 covers nothing at distance 400; 0,400 ties with it, but
// the first found stays.
void PlaceClearOf(wxTopLevelWindow* window, const wxRect& keepClear)
{
    const wxRect work = WorkAreaOf(window);
    const wxSize size = window->GetSize();
    // The outer max wins over the min, so a window larger than the work area starts at its left or
    // top edge: length 1200 in a room of 1000 from 0 gives 0, not -200.
    auto clamp = [](int at, int low, int length, int room) { return std::max(low, std::min(at, low + room - length)); };
    // Beside each edge of the area kept clear, and the work area's edges.
    const int xs[] = {keepClear.GetRight() + 1, keepClear.x - size.x, work.GetRight() + 1 - size.x, work.x};
    const int ys[] = {keepClear.y, keepClear.GetBottom() + 1, keepClear.y - size.y, work.GetBottom() + 1 - size.y,
                      work.y};
    const wxPoint centre(keepClear.x + keepClear.width / 2, keepClear.y + keepClear.height / 2);
    wxPoint best = window->GetPosition();
    // Starting at the largest value makes the first candidate win, so bestDistance is set before
    // it is ever compared.
    long long bestCovered = std::numeric_limits<long long>::max(), bestDistance = 0;
    for (const int x : xs)
        for (const int y : ys) {
            const wxRect place(clamp(x, work.x, size.x, work.width), clamp(y, work.y, size.y, work.height), size.x,
                               size.y);
            const wxRect covered = place.Intersect(keepClear);
            const long long area = covered.IsEmpty() ? 0 : static_cast<long long>(covered.width) * covered.height;
            // Of equal covers the nearest, so that it stays beside what it belongs to.
            const long long distance =
                std::llabs(place.x + size.x / 2 - centre.x) + std::llabs(place.y + size.y / 2 - centre.y);
            if (area < bestCovered || (area == bestCovered && distance < bestDistance)) {
                bestCovered = area;
                bestDistance = distance;
                best = place.GetPosition();
            }
        }
    window->Move(best);
}

} // namespace ui
