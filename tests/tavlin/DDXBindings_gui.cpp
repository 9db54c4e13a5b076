/*
 * Drives a dialog with typed text, clicks, spin steps and key presses and checks how the bindings
 * carry values between controls and variables. Each test makes its bindings as locals, adds them
 * to the fixture's dialog and opens it; UpdateData(true) then reads the controls into the
 * variables and UpdateData(false) fills the controls. Messages to the user land in a recording
 * service, where their text can be compared, and the dialog logs its own callbacks in two lists.
 * The order of adding matters, because a transfer stops at the first binding that fails.
 */
#include "kzvlib/ui/KZVDialog.h"
#include "kzvlib/KZVWinApp.h"
#include "platform/fw/MessageService.h"
#include "platform/ui/ControlLookup.h"
#include "platform/ui/Driving.h"
#include "platform/ui/GuiTestSupport.h"
#include "tavlin/DDXButtons.h"
#include "tavlin/ui/DDXDialogBase.h"
#include "tavlin/DDXSpin.h"
#include "tavlin/DDXVector.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/radiobut.h>
#include <wx/spinbutt.h>
#include <wx/textctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <numbers>
#include <vector>

using namespace Tavlin;

namespace {

constexpr double kPi = std::numbers::pi;

// A dialog with three number fields, an int field, a vector, a spin field,
// a check box, a radio group and a choice; each test sets the bindings up.
class BindingDialog : public DDXDialogBase<KZVLib::CKZVDialog> {
public:
    BindingDialog() : DDXDialogBase<KZVLib::CKZVDialog>(3000, nullptr)
    {
        for (int id : {1001, 1002, 1003, 1004, 1005, 1006}) new wxTextCtrl(this, id);
        // Partner of the edit 1006; the spin bindings are given both ids.
        new wxSpinButton(this, 1106);
        new wxCheckBox(this, 1010, "Check");
        // wxRB_GROUP starts the group and the two buttons made next join it, so the order of
        // creation counts.
        new wxRadioButton(this, 1020, "A", wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
        new wxRadioButton(this, 1021, "B");
        new wxRadioButton(this, 1022, "C");
        auto* choice = new wxChoice(this, 1030);
        // The client data holds the number itself in the pointer's bits and is never dereferenced.
        // DDXCBItemData finds an entry by this number, not by its position or text.
        choice->Append("ten", reinterpret_cast<void*>(intptr_t(10)));
        choice->Append("twenty", reinterpret_cast<void*>(intptr_t(20)));
        SetSizer(MakeOkCancel());
    }
    void ControlNotify(ControlEvent& event, bool adjusting) override
    {
        // Logged before the hook runs, so a hook that looks at the list already finds its own
        // event there.
        notified.push_back(event.GetType());
        if (onNotify) onNotify(event);
    }
    // The marks 0 and 99 tell the two hooks apart in the order list, and an empty list means that
    // neither has run.
    void PreTranslateData(ui::DataExchange*) override { order.push_back(0); }
    void PostTranslateData(ui::DataExchange*) override { order.push_back(99); }
    void OnOK() override
    {
        okCalls++;
        DDXDialogBase<KZVLib::CKZVDialog>::OnOK();
    }

    wxTextCtrl* Edit(int id) { return ui::FindControlAs<wxTextCtrl>(this, id); }
    // The bindings were a test's locals and are gone: a focus change while
    // the window goes must reach none of them.
    void Retire()
    {
        SetCancelled();
        // The hook may capture a test's locals by reference, so it must not outlive them.
        onNotify = nullptr;
    }
    void Open()
    {
        // The events have to run before a test types or compares: the tests expect the fields to
        // be filled on return, without a call to UpdateData of their own.
        Show();
        ui::RunPendingEvents();
    }

    std::vector<int> notified;
    std::vector<int> order;
    std::function<void(ControlEvent&)> onNotify;
    int okCalls = 0;
};

class Bindings : public ::testing::Test {
protected:
    Bindings()
    {
        // The members, the dialog among them, are built before this body runs, but no test has
        // opened the dialog yet. The expected message texts are the English ones, so they depend
        // on this language file.
        handler.SetLangDir(KZVLib::CKZVWinApp::GetModulePath());
        handler.SetLangFile(L"eng64.dll");
    }
    ~Bindings() override
    {
        // Retire has to come first: the test's bindings are already destroyed here, and Destroy
        // may put off the deletion of a top-level window, so events can still reach the dialog.
        dialog->Retire();
        dialog->Destroy();
    }

    KZVLib::KZVResourceHandler handler;
    fw::ScopedRecordingMessages messages;
    // A plain pointer, since the toolkit deletes its windows itself; the destructor above only
    // asks for it through Destroy.
    BindingDialog* dialog = new BindingDialog;
};

TEST_F(Bindings, DisplayFactorRangeAndUntouchedPrecision)
{
    DDXDouble speed(1001, DDXControl::Manual);
    speed.SetConvFactor(3.6);
    // The range is in the units of the variable, not of the text: 100 with the factor 3.6 is shown
    // as 360, which is the limit named in the message below.
    speed.SetRange(0, 100);
    DDXDouble third(1002, DDXControl::Manual);
    third.SetFFormat(2, 15);
    third.m_value = 1.0 / 3.0;
    dialog->AddControl(&speed);
    dialog->AddControl(&third);
    dialog->Open();
    EXPECT_EQ(dialog->Edit(1002)->GetValue(), "0.33");

    // 72 / 3.6 = 20. The second field is left alone on purpose: it shows 0.33, and reading that
    // text back would replace 1/3 by 0.33.
    ui::drive::TypeOver(dialog->Edit(1001), "72");
    EXPECT_TRUE(dialog->UpdateData(true));
    EXPECT_DOUBLE_EQ(speed.m_value, 20.0);
    EXPECT_EQ(third.m_value, 1.0 / 3.0) << "an untouched field is not parsed again";
    EXPECT_TRUE(messages.service.shown.empty());

    // 400 / 3.6 is about 111, above the limit of 100.
    ui::drive::TypeOver(dialog->Edit(1001), "400");
    EXPECT_FALSE(dialog->UpdateData(true));
    ASSERT_EQ(messages.service.shown.size(), 1u);
    EXPECT_EQ(messages.service.shown[0].text, L"Please enter number between 0 and 360.");

    // A comma is taken as the decimal separator too.
    ui::drive::TypeOver(dialog->Edit(1001), "2,5");
    EXPECT_TRUE(dialog->UpdateData(true));
    EXPECT_DOUBLE_EQ(speed.m_value, 2.5 / 3.6);
}

TEST_F(Bindings, PeriodicAndClampedValuesAreCorrectedSilently)
{
    DDXDouble angle(1001, DDXControl::Manual);
    angle.SetRange(-180, 180);
    angle.SetStyle(DDXEdit::Periodic);
    DDXInt index(1002, DDXControl::Manual);
    index.SetRange(0, 10);
    index.SetStyle(DDXEdit::Periodic);
    // No range is set here: the expected result of 1 for a typed 1.5 relies on the default upper
    // limit.
    DDXDouble share(1003, DDXControl::Manual);
    share.SetStyle(DDXEdit::Clamp);
    dialog->AddControl(&angle);
    dialog->AddControl(&index);
    dialog->AddControl(&share);
    dialog->Open();

    // The real period is the width of the range, 190 - 360 = -170. For integers both ends count,
    // so 0 to 10 has 11 values: 11 becomes 0 and, further down, -1 becomes 10.
    ui::drive::TypeOver(dialog->Edit(1001), "190");
    ui::drive::TypeOver(dialog->Edit(1002), "11");
    ui::drive::TypeOver(dialog->Edit(1003), "1.5");
    EXPECT_TRUE(dialog->UpdateData(true));
    EXPECT_DOUBLE_EQ(angle.m_value, -170);
    EXPECT_EQ(dialog->Edit(1001)->GetValue(), "-170");
    EXPECT_EQ(index.m_value, 0);
    EXPECT_EQ(share.m_value, 1.0);
    EXPECT_EQ(dialog->Edit(1003)->GetValue(), "1");

    ui::drive::TypeOver(dialog->Edit(1002), "-1");
    EXPECT_TRUE(dialog->UpdateData(true));
    EXPECT_EQ(index.m_value, 10);
    EXPECT_TRUE(messages.service.shown.empty());
}

TEST_F(Bindings, AFailingBindingStopsTheTransferWithOneMessage)
{
    DDXInt a(1001, DDXControl::Manual), b(1002, DDXControl::Manual), c(1003, DDXControl::Manual);
    b.SetRange(0, 5);
    for (DDXInt* x : {&a, &b, &c}) dialog->AddControl(x);
    dialog->Open();
    ui::drive::TypeOver(dialog->Edit(1001), "1");
    ui::drive::TypeOver(dialog->Edit(1002), "9");
    ui::drive::TypeOver(dialog->Edit(1003), "3");
    // Drops the marks left by opening the dialog, so that what follows belongs to the failing save
    // alone.
    dialog->order.clear();
    EXPECT_FALSE(dialog->UpdateData(true));
    // A failed save is not rolled back: bindings ahead of the failing one have already stored
    // their values.
    EXPECT_EQ(a.m_value, 1);
    EXPECT_EQ(c.m_value, 0) << "the third binding is not transferred";
    ASSERT_EQ(messages.service.shown.size(), 1u);
    EXPECT_EQ(messages.service.shown[0].text, L"Please enter an integer between 0 and 5.");
    EXPECT_TRUE(b.IsError());
    // The list being empty rules out the 0 of PreTranslateData as well.
    EXPECT_TRUE(dialog->order.empty()) << "no PostTranslateData after a failure";

    ui::drive::TypeOver(dialog->Edit(1002), "12abc");
    EXPECT_FALSE(dialog->UpdateData(true));
    // The text starts with a valid 12, so the selection has to begin behind these two characters,
    // at position 2.
    long from = 0, to = 0;
    dialog->Edit(1002)->GetSelection(&from, &to);
    EXPECT_EQ(from, 2) << "the offending characters are selected";

    // Positions count from zero in the order of adding, so 3 is one past the last. An unknown
    // position or id gives null, while the neighbours at either end of the chain are head and tail
    // nodes rather than null.
    EXPECT_EQ(dialog->GetControl(3), nullptr);
    EXPECT_EQ(dialog->GetControl(1), &b);
    EXPECT_EQ(dialog->GetControlById(4711), nullptr);
    EXPECT_TRUE(c.GetNext()->IsTail());
    EXPECT_TRUE(a.GetPrev()->IsHead());
}

TEST_F(Bindings, HiddenAndBlankEditsAreNotReadBack)
{
    DDXDouble hidden(1001, DDXControl::Manual);
    hidden.SetRange(0, 100);
    hidden.m_value = 5;
    DDXDouble blank(1002, DDXControl::Manual);
    blank.SetRange(0, 100);
    blank.SetStyle(DDXEdit::Blank);
    blank.m_value = 7;
    dialog->AddControl(&hidden);
    dialog->AddControl(&blank);
    dialog->Open();
    EXPECT_EQ(dialog->Edit(1001)->GetValue(), "5");
    EXPECT_EQ(dialog->Edit(1002)->GetValue(), "") << "a blank edit shows no value";

    hidden.Show(0);
    EXPECT_TRUE(dialog->UpdateData(false));
    EXPECT_EQ(dialog->Edit(1001)->GetValue(), "") << "a hidden edit shows an empty text";
    // 50 lies within the range, so only the rule for hidden edits can keep the 5.
    ui::drive::TypeOver(dialog->Edit(1001), "50");
    EXPECT_TRUE(dialog->UpdateData(true));
    EXPECT_EQ(hidden.m_value, 5) << "a hidden edit is not read back";
    EXPECT_EQ(blank.m_value, 7) << "an untouched blank edit keeps the value";

    // Showing refills the edit from the variable without a call to UpdateData, and the 50 typed
    // meanwhile is lost.
    hidden.Show(1);
    EXPECT_EQ(dialog->Edit(1001)->GetValue(), "5") << "showing the edit again fills it";
    EXPECT_TRUE(messages.service.shown.empty());
}

// An empty text is 0 unless the field is required; a sign alone is 0; a
// required field shown empty is checked at the next save even untouched.
TEST_F(Bindings, EmptyTextsSignsAloneAndRequiredFields)
{
    DDXDouble plain(1001, DDXControl::Manual), sign(1002, DDXControl::Manual);
    DDXInt signedInt(1003, DDXControl::Manual);
    DDXDouble required(1004, DDXControl::Manual);
    for (DDXDouble* d : {&plain, &sign, &required}) {
        // The range includes 0, so an empty text or a lone sign passes the range check. Starting
        // from 3 makes a stored 0 visible.
        d->SetRange(-10, 10);
        d->m_value = 3;
    }
    signedInt.SetRange(-10, 10);
    signedInt.m_value = 3;
    required.SetStyle(DDXEdit::Blank | DDXEdit::Required);
    dialog->AddControl(&plain);
    dialog->AddControl(&sign);
    dialog->AddControl(&signedInt);
    // Added last on purpose: it is the one to fail, and the three before it must have been stored
    // by then.
    dialog->AddControl(&required);
    dialog->Open();

    ui::drive::TypeOver(dialog->Edit(1001), "");
    ui::drive::TypeOver(dialog->Edit(1002), "-");
    ui::drive::TypeOver(dialog->Edit(1003), "+");
    EXPECT_FALSE(dialog->UpdateData(true));
    EXPECT_EQ(plain.m_value, 0);
    EXPECT_EQ(sign.m_value, 0);
    EXPECT_EQ(signedInt.m_value, 0);
    EXPECT_EQ(required.m_value, 3);
    EXPECT_TRUE(required.IsError());
    ASSERT_EQ(messages.service.shown.size(), 1u);
    EXPECT_EQ(messages.service.shown[0].text, L"Please enter a number.");
    // Starting from -1 shows that the 0 below really comes from the edit.
    long from = -1, to = -1;
    dialog->Edit(1004)->GetSelection(&from, &to);
    EXPECT_EQ(from, 0);

    ui::drive::TypeOver(dialog->Edit(1004), "-4");
    EXPECT_TRUE(dialog->UpdateData(true));
    EXPECT_EQ(required.m_value, -4);
    EXPECT_FALSE(required.IsError());
}

TEST_F(Bindings, MaximumInDisplayUnitsAndTheRangeTolerance)
{
    // 250 km/h at most, the value kept in m/s.
    DDXDouble speed(1001, DDXControl::Manual);
    speed.SetConvFactor(3.6);
    speed.SetRange(0, 250);
    // With this style the maximum of 250 is not multiplied by 3.6 for display; otherwise the limit
    // shown would be 900. The variable still gets the converted value, 250 / 3.6 or about 69.4.
    speed.SetStyle(DDXEdit::MaxInDisplayUnits);
    DDXDouble share(1002, DDXControl::Manual);
    DDXFloat shareF(1003, DDXControl::Manual);
    dialog->AddControl(&speed);
    dialog->AddControl(&share);
    dialog->AddControl(&shareF);
    dialog->Open();

    ui::drive::TypeOver(dialog->Edit(1001), "250");
    EXPECT_TRUE(dialog->UpdateData(true));
    EXPECT_DOUBLE_EQ(speed.m_value, 250 / 3.6);
    ui::drive::TypeOver(dialog->Edit(1001), "251");
    EXPECT_FALSE(dialog->UpdateData(true));
    ASSERT_EQ(messages.service.shown.size(), 1u);
    EXPECT_EQ(messages.service.shown[0].text, L"Please enter number between 0 and 250.");
    // Puts a valid text back. This binding comes first, and if it kept failing the two share
    // fields would never be reached.
    ui::drive::TypeOver(dialog->Edit(1001), "25");
    messages.service.shown.clear();

    // The range [0, 1]: the double next above 1 (1 + 2^-52) and a float one
    // step above 1 (1 + 2^-23) lie within the tolerance and become the bound;
    // one more step is out of range.
    const struct {
        const char* dbl;
        const char* flt;
        double dblValue;
        float fltValue;
    } within[] = {
        {"1.0000000000000002", "1.0000001", 1.0, 1.0f},
        {"-0.0000000000000002", "-0.0000001", 0.0, 0.0f},
    };
    // Below zero the same tolerance applies: 2e-16 is just under 2^-52 (about 2.2e-16) and 1e-7
    // just under 2^-23 (about 1.2e-7), so both texts become 0.
    for (const auto& w : within) {
        SCOPED_TRACE(w.dbl);
        ui::drive::TypeOver(dialog->Edit(1002), w.dbl);
        ui::drive::TypeOver(dialog->Edit(1003), w.flt);
        EXPECT_TRUE(dialog->UpdateData(true));
        EXPECT_EQ(share.m_value, w.dblValue);
        EXPECT_EQ(shareF.m_value, w.fltValue);
    }
    EXPECT_TRUE(messages.service.shown.empty());
    ui::drive::TypeOver(dialog->Edit(1002), "1.0000000000000004");
    EXPECT_FALSE(dialog->UpdateData(true));
    // The double field is made valid again so that the next failure can only come from the float.
    // 1.0000003 is more than two float steps above 1, as two steps make about 2.4e-7.
    ui::drive::TypeOver(dialog->Edit(1002), "1");
    ui::drive::TypeOver(dialog->Edit(1003), "1.0000003");
    EXPECT_FALSE(dialog->UpdateData(true));
    EXPECT_EQ(messages.service.shown.size(), 2u);
}

// Leaving a field whose value did not change (1.0 typed over 1) tells the
// dialog nothing and leaves the text as typed; a changed value is reported
// and shown in its own format.
TEST_F(Bindings, KillFocusWithAnUnchangedValue)
{
    // OnKillFocus makes the binding store its value when the edit is left, so this test never
    // calls UpdateData.
    DDXDouble a(1001, DDXControl::OnKillFocus);
    a.SetRange(0, 100);
    a.m_value = 1;
    dialog->AddControl(&a);
    dialog->Open();
    // Counts over the whole log, which is not cleared in between: a count of 1 at the end means
    // that only the second leave was reported.
    const auto killFocusCount = [&] { return std::count(dialog->notified.begin(), dialog->notified.end(), 0x200); };

    ui::drive::TypeOver(dialog->Edit(1001), "1.0");
    ui::drive::Leave(dialog->Edit(1001));
    EXPECT_EQ(killFocusCount(), 0);
    EXPECT_EQ(dialog->Edit(1001)->GetValue(), "1.0");
    EXPECT_EQ(a.m_value, 1);

    ui::drive::TypeOver(dialog->Edit(1001), "2.50");
    ui::drive::Leave(dialog->Edit(1001));
    EXPECT_EQ(killFocusCount(), 1);
    EXPECT_EQ(dialog->Edit(1001)->GetValue(), "2.5");
    EXPECT_EQ(a.m_value, 2.5);
    EXPECT_TRUE(messages.service.shown.empty());
}

TEST_F(Bindings, VectorsInPolarSphericalAndRelativeForm)
{
    // The two numbers after the id are the least and the greatest count of elements, here 2 to 3;
    // the plane below takes exactly 2.
    DDXDoubleVector point(1001, 2, 3, DDXControl::Manual);
    point.SetRange(-1e6, 1e6);
    point.SetStyle(DDXEdit::AllowPolar | DDXEdit::AllowRelative);
    DDXDoubleVector plane(1002, 2, 2, DDXControl::Manual);
    plane.SetRange(-1e6, 1e6);
    dialog->AddControl(&point);
    dialog->AddControl(&plane);
    dialog->Open();

    // Length and angle in degrees: 10<90 is x = 10 cos 90 = 0 and y = 10 sin 90 = 10, up to
    // rounding.
    ui::drive::TypeOver(dialog->Edit(1001), "10<90");
    ASSERT_TRUE(dialog->UpdateData(true));
    Tensa::Vector2d p;
    point.GetPoint(p, Tensa::Vector2d(0, 0));
    EXPECT_NEAR(p.x, 0, 1e-12);
    EXPECT_NEAR(p.y, 10, 1e-12);
    // Writing the value back keeps the polar form in which it was typed instead of turning it into
    // 0;10.
    point.UpdateData(false);
    EXPECT_EQ(dialog->Edit(1001)->GetValue(), "10<90");

    // The @ makes the values an offset from the base point given to GetPoint: (5, 5) + (1, 2) =
    // (6, 7).
    ui::drive::TypeOver(dialog->Edit(1001), "@1;2");
    ASSERT_TRUE(dialog->UpdateData(true));
    point.GetPoint(p, Tensa::Vector2d(5, 5));
    EXPECT_DOUBLE_EQ(p.x, 6);
    EXPECT_DOUBLE_EQ(p.y, 7);

    ui::drive::TypeOver(dialog->Edit(1001), "10<270");
    ASSERT_TRUE(dialog->UpdateData(true));
    // The stored angle is in radians: 270 degrees is 3 pi / 2, and less a full turn of 2 pi it is
    // -pi / 2.
    EXPECT_NEAR(point.GetValues()[1], -kPi / 2, 1e-12) << "the azimuth wraps into [-pi, pi)";

    ui::drive::TypeOver(dialog->Edit(1001), "10<45<30");
    ASSERT_TRUE(dialog->UpdateData(true));
    EXPECT_TRUE(point.IsSpherical());
    // The separator before the third element decides: a second < makes the vector spherical, a
    // semicolon leaves it polar with a plain third value.
    ui::drive::TypeOver(dialog->Edit(1001), "10<45;5");
    ASSERT_TRUE(dialog->UpdateData(true));
    EXPECT_TRUE(point.IsPolar());
    EXPECT_FALSE(point.IsSpherical());

    struct Case {
        DDXDoubleVector* binding;
        int id;
        const wchar_t* message;
    };
    for (const Case& c : {Case{&point, 1001, L"There must be from 2 to 3 elements."},
                          Case{&plane, 1002, L"There must be 2 elements."}}) {
        // Each round expects exactly one message, so the one from the round before has to go.
        messages.service.shown.clear();
        ui::drive::TypeOver(dialog->Edit(c.id), "5");
        EXPECT_FALSE(dialog->UpdateData(true));
        ASSERT_EQ(messages.service.shown.size(), 1u);
        EXPECT_EQ(messages.service.shown[0].text, c.message);
        long from = 0, to = 0;
        dialog->Edit(c.id)->GetSelection(&from, &to);
        EXPECT_EQ(from, 1) << "the caret goes to the end";
        EXPECT_EQ(to, 1);
        // Restores a valid vector; otherwise the point would stop the next transfer before the
        // plane is reached.
        ui::drive::TypeOver(dialog->Edit(c.id), "1;2");
    }

    // Too many elements are treated unlike too few: the fourth is dropped and the save succeeds.
    ui::drive::TypeOver(dialog->Edit(1001), "1;2;3;4");
    EXPECT_TRUE(dialog->UpdateData(true));
    EXPECT_EQ(point.GetValues(), (std::vector<double>{1, 2, 3})) << "values beyond the room are not read";
}

TEST_F(Bindings, SpinStepsValidateAndReportTheEnd)
{
    DDXDoubleSpin value(1006, 1106, DDXControl::Manual);
    value.SetRange(0, 0.25);
    // Ten positions make one unit, so a step is 0.1. With the limit of 0.25 the values 0.1 and 0.2
    // are allowed, and the third step, to 0.3, is refused.
    value.SetScale(10);
    dialog->AddControl(&value);
    dialog->Open();
    auto* spin = ui::FindControlAs<wxSpinButton>(dialog, 1106);

    ui::drive::Spin(spin, +1);
    EXPECT_DOUBLE_EQ(value.m_value, 0.1);
    EXPECT_EQ(dialog->Edit(1006)->GetValue(), "0.1");
    EXPECT_EQ(spin->GetValue(), 1);
    EXPECT_EQ(std::count(dialog->notified.begin(), dialog->notified.end(), ui::SB_ENDSCROLL), 1);

    ui::drive::Spin(spin, +1);
    // Cleared so that the check below sees the refused step alone, which must not be reported to
    // the dialog.
    dialog->notified.clear();
    ui::drive::Spin(spin, +1);
    EXPECT_EQ(spin->GetValue(), 2) << "a refused step keeps the position";
    EXPECT_EQ(messages.service.shown.size(), 1u);
    EXPECT_TRUE(dialog->notified.empty());

    // Reversed, an upward step of the button lowers the value, here from 0.2 to 0.1.
    value.SetReversed(true);
    value.m_value = 0.2;
    ui::drive::Spin(spin, +1);
    EXPECT_NEAR(value.m_value, 0.1, 1e-12);
}

TEST_F(Bindings, IntegerSpinStopsAtTheEndsOfItsRange)
{
    // A value typed at the end of the 32-bit range while the button stands
    // elsewhere: a step beyond the end keeps the end and is accepted.
    for (const int end : {INT_MAX, INT_MIN}) {
        DDXIntSpin count(1006, 1106, DDXControl::Manual);
        count.SetRange(INT_MIN, INT_MAX);
        dialog->AddControl(&count);
        dialog->Open();
        auto* spin = ui::FindControlAs<wxSpinButton>(dialog, 1106);
        // Set in the variable only, without a transfer, so value and button disagree. The step has
        // to start from the variable: starting from position 5 it would give 6 or 4. One step
        // beyond either end does not fit into an int, hence the need to stop there.
        count.m_value = end;
        spin->SetValue(5);
        ui::drive::Spin(spin, end == INT_MAX ? +1 : -1);
        EXPECT_EQ(count.m_value, end);
        EXPECT_EQ(dialog->Edit(1006)->GetValue(), std::to_string(end));
        EXPECT_TRUE(messages.service.shown.empty());
        // The dialog holds the binding by address and outlives this round, so it must let go
        // before the local is destroyed.
        dialog->RemoveControl(&count);
    }
}

TEST_F(Bindings, ButtonsAndListsReportTheirUse)
{
    DDXCheck check(1010, DDXControl::Immediate);
    DDXRadio radio(1020, 1022, DDXControl::Manual);
    DDXCBItemData choice(1030, DDXControl::Manual);
    // Matches the data of the second entry, so opening selects index 1.
    choice.m_itemData = 20;
    dialog->AddControl(&check);
    dialog->AddControl(&radio);
    dialog->AddControl(&choice);
    int checkSeen = -1;
    // Looks at the variable from inside the notification, which is the only way to see that an
    // immediate binding stores first.
    dialog->onNotify = [&](ControlEvent& e) {
        if (e.GetId() == 1010) checkSeen = check.m_value;
    };
    dialog->Open();
    EXPECT_EQ(ui::FindControlAs<wxChoice>(dialog, 1030)->GetSelection(), 1);

    ui::drive::Click(ui::FindControl(dialog, 1010));
    EXPECT_EQ(checkSeen, 1) << "stored before the dialog hears of the click";
    ui::drive::Click(ui::FindControl(dialog, 1022));
    EXPECT_EQ(radio.m_value, 0) << "a manual binding changes at the next transfer";
    EXPECT_EQ(dialog->notified.back(), ui::BN_CLICKED);

    // One binding covers the whole id range, so a single call disables all three buttons. Unlike a
    // hidden edit, the disabled group is still read back below and yields 2, the index of button
    // 1022 counted from 1020.
    radio.Enable(0);
    for (int id : {1020, 1021, 1022}) EXPECT_FALSE(ui::FindControl(dialog, id)->IsEnabled());

    // With nothing selected there is no item data to read, and -1 stands for that.
    ui::FindControlAs<wxChoice>(dialog, 1030)->SetSelection(wxNOT_FOUND);
    EXPECT_TRUE(dialog->UpdateData(true));
    EXPECT_EQ(radio.m_value, 2);
    EXPECT_EQ(choice.m_itemData, -1);
}

TEST_F(Bindings, EnterCommitsAChangedFieldAndThenReachesTheDefaultButton)
{
    DDXDouble a(1001, DDXControl::OnKillFocus);
    a.SetRange(0, 100);
    dialog->AddControl(&a);
    dialog->Open();
    // Typed as 42.0 so that the rewritten text, 42, shows that the first Enter stored and
    // reformatted the value.
    ui::drive::TypeOver(dialog->Edit(1001), "42.0");
    ui::drive::PressKey(dialog->Edit(1001), WXK_RETURN);
    EXPECT_EQ(a.m_value, 42);
    EXPECT_EQ(dialog->Edit(1001)->GetValue(), "42");
    EXPECT_EQ(dialog->okCalls, 0);
    // The field now holds nothing new, so this Enter is passed on and presses OK.
    ui::drive::PressKey(dialog->Edit(1001), WXK_RETURN);
    EXPECT_EQ(dialog->okCalls, 1);
}

TEST_F(Bindings, NoMessagesOnceTheDialogIsCancelled)
{
    DDXDouble a(1001, DDXControl::OnKillFocus);
    dialog->AddControl(&a);
    dialog->Open();
    // Not a number: leaving the field would normally store it and raise a message.
    ui::drive::TypeOver(dialog->Edit(1001), "abc");
    // Id 2 is the Cancel button. It has to be clicked before the field is left, since only a
    // dialog already cancelled keeps quiet.
    ui::drive::Click(ui::FindControl(dialog, 2));
    ui::drive::Leave(dialog->Edit(1001));
    EXPECT_TRUE(messages.service.shown.empty());
}

} // namespace
