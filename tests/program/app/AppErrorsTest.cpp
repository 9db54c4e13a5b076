/*
 * Hands exceptions to CColvexApp::ProcessWndProcException and checks what the user is shown and
 * whether the program goes on. The recording message service replies from a list prepared
 * beforehand and keeps each box, so a test sets the answers first and reads captions, types and
 * texts afterwards. Input errors take a path of their own without the error box, and a changed
 * project adds an offer to save behind it.
 */
#include "program/app/ColvexApp.h"

#include "platform/fw/FwException.h"
#include "platform/fw/MessageService.h"
#include "platform/fw/Profile.h"
#include "program/app/AppDocuments.h"
#include "program/core/ProgramState.h"
#include "tavlin/Throwable.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

class AppErrors : public ::testing::Test {
protected:
    AppErrors() { fw::SetAppProfile(&profile); }
    ~AppErrors() override { fw::SetAppProfile(nullptr); }

    // The exception pointer is made from the static type E, so the box can name exactly the class
    // that the test passed. The two numbers are the window and the message, which reappear in the
    // text as 0x03f2 and 0x2774.
    template <class E>
    CColvexApp::AfterException Handle(E error, int answer)
    {
        messages.service.answers = {answer};
        return app.ProcessWndProcException(std::make_exception_ptr(std::move(error)), 0x3f2, 0x2774);
    }

    fw::Profile profile;
    fw::ScopedRecordingMessages messages;
    CColvexApp app;
};

TEST_F(AppErrors, TheBoxNamesTheClassTheWindowAndTheEvent)
{
    // Window and message are padded to four hex digits. The function is given no wParam or lParam,
    // and their lines show zeros.
    EXPECT_EQ(CColvexApp::UnhandledErrorText("std::runtime_error", 0x3f2, 0x2774),
              L"An unhandled error occurred in your program.\n\n"
              L"type\tstd::runtime_error\n"
              L"HWND\t0x03f2\nmsg\t0x2774\nwParam\t0x00000000\nlParam\t0x00000000"
              L"\n\nSelect:\nAbort \tto terminate the program;\nRetry \tto see the error's own message and go on; or\n"
              L"Ignore \tto do nothing.\n\nAfter this dialog, you'll have a chance to save modified documents");
}

TEST_F(AppErrors, AnswersDecideWhetherTheProgramGoesOn)
{
    EXPECT_EQ(Handle(std::runtime_error("broken"), fw::IDIGNORE), CColvexApp::AfterException::GoOn);
    ASSERT_EQ(messages.service.shown.size(), 1u);
    EXPECT_EQ(messages.service.shown[0].caption, L"Error!");
    EXPECT_EQ(messages.service.shown[0].type, fw::MB_ABORTRETRYIGNORE | fw::MB_ICONERROR);
    EXPECT_EQ(messages.service.shown[0].text, CColvexApp::UnhandledErrorText("std::runtime_error", 0x3f2, 0x2774));

    // Retry leaves it to the framework: its own message, then on.
    messages.service.shown.clear();
    // Two boxes appear though only one answer is prepared: the first takes Retry, the second just
    // shows the exception's own message.
    EXPECT_EQ(Handle(fw::FileException(fw::FileException::fileNotFound, 2, L"a.pro"), fw::IDRETRY),
              CColvexApp::AfterException::GoOn);
    ASSERT_EQ(messages.service.shown.size(), 2u);
    EXPECT_NE(messages.service.shown[0].text.find(L"type\tfw::FileException\n"), std::wstring::npos);
    EXPECT_EQ(messages.service.shown[1].text,
              fw::FileException(fw::FileException::fileNotFound, 2, L"a.pro").GetErrorMessage());

    messages.service.shown.clear();
    // An int has no std::exception base and no message, yet the box still names its type.
    EXPECT_EQ(Handle(42, fw::IDABORT), CColvexApp::AfterException::EndProgram);
    ASSERT_EQ(messages.service.shown.size(), 1u);
    EXPECT_NE(messages.service.shown[0].text.find(L"type\tint\n"), std::wstring::npos);
}

TEST_F(AppErrors, InputErrorsAreReportedWithoutTheBox)
{
    try {
        // _Raise throws by itself, so the exception is caught here and passed on as the current
        // one.
        Tavlin::ParseException::_Raise(L"Not a number.", 0, -1);
    } catch (...) {
        EXPECT_EQ(app.ProcessWndProcException(std::current_exception(), 1, 2), CColvexApp::AfterException::GoOn);
    }
    ASSERT_EQ(messages.service.shown.size(), 1u);
    EXPECT_EQ(messages.service.shown[0].text, L"Not a number.");
    EXPECT_NE(messages.service.shown[0].caption, L"Error!");
}

TEST_F(AppErrors, AChangedProjectIsOfferedForSavingAfterTheBox)
{
    struct Openers : FileOpeners {
        int ProjectFileOp(void*, int16_t op, const std::wstring& path, int32_t, int32_t) override
        {
            saved.push_back(std::to_wstring(op) + L" " + path);
            return 1;
        }
        std::vector<std::wstring> saved;
    } openers;
    SetFileOpeners(&openers);
    app.Documents().OpenDocumentFile(L"case.pro");
    g_bModified = 1;
    // Answers are used in the order of the boxes: Ignore for the error, then Yes for the offer to
    // save.
    messages.service.answers = {fw::IDIGNORE, fw::IDYES};
    EXPECT_EQ(app.ProcessWndProcException(std::make_exception_ptr(std::bad_alloc()), 0, 0),
              CColvexApp::AfterException::GoOn);
    ASSERT_EQ(messages.service.shown.size(), 2u);
    EXPECT_EQ(messages.service.shown[0].caption, L"Error!");
    // One entry, op 101 with the document's path, also shows that opening the document did not
    // call the opener.
    EXPECT_EQ(openers.saved, std::vector<std::wstring>{L"101 case.pro"});

    // Nothing changed: nothing to offer.
    g_bModified = 0;
    messages.service.shown.clear();
    messages.service.answers = {fw::IDIGNORE};
    app.ProcessWndProcException(std::make_exception_ptr(std::bad_alloc()), 0, 0);
    EXPECT_EQ(messages.service.shown.size(), 1u);
    // The openers are local to this test, so the global pointer must not outlive them.
    SetFileOpeners(nullptr);
}

} // namespace
