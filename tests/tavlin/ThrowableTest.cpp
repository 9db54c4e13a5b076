/*
 * Checks the exception classes: how messages of nested causes are joined, how long a cause lives,
 * what the runtime class information says, and which codes and texts system errors carry. Most
 * exceptions are thrown through the static _Raise functions and caught by a base class, so the
 * checks see the type that was really thrown. Tests that compare texts from the language file run
 * on the language fixture.
 */
#include "tavlin/Throwable.h"

#include "LanguageFixture.h"
#include "platform/fw/MessageService.h"
#include "tavlin/FormatString.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>

using namespace Tavlin;

namespace {

// Gives the tests an exception with a free message and cause. The cause is held by shared
// ownership, so it can be built first and then linked.
class Chained : public Exception {
public:
    explicit Chained(std::wstring message, std::shared_ptr<const Throwable> cause = nullptr)
        : Exception(std::move(message), std::move(cause))
    {}
};

} // namespace

TEST(Throwable, FullMessageFollowsTheChainOfCauses)
{
    auto inner = std::make_shared<Chained>(L"inner");
    auto middle = std::make_shared<Chained>(L"middle", inner);
    const Chained outer(L"outer", middle);
    EXPECT_EQ(outer.GetFullMessage(), L"outer: middle: inner");
    EXPECT_EQ(inner->GetFullMessage(), inner->GetMessage());
    EXPECT_EQ(outer.GetCause(), middle.get());
    EXPECT_STREQ(outer.what(), "outer: middle: inner");

    // Room for seven characters and the terminator, so the full message is cut after "outer: ".
    wchar_t buffer[8];
    // Starts at a value other than 0 so that the check shows the call has written it.
    unsigned help = 99;
    EXPECT_TRUE(outer.GetErrorMessage(buffer, 8, &help));
    EXPECT_EQ(std::wstring(buffer), L"outer: ");
    EXPECT_EQ(help, 0u);
}

TEST(Throwable, CauseLivesAsLongAsTheExceptionThatCarriesIt)
{
    // Observes the cause without keeping it alive.
    std::weak_ptr<Chained> watch;
    {
        auto cause = std::make_shared<Chained>(L"cause");
        watch = cause;
        try {
            // Moving the local pointer leaves the exception as the owner. The cause must survive
            // the unwinding into the handler and be gone once the exception is destroyed.
            throw Chained(L"head", std::move(cause));
        } catch (const Exception& e) {
            EXPECT_FALSE(watch.expired());
            EXPECT_EQ(e.GetFullMessage(), L"head: cause");
        }
    }
    EXPECT_TRUE(watch.expired());
}

TEST(Throwable, ClassInformationFollowsTheTree)
{
    try {
        NumberFormatException::_Raise(65067, 3);
    } catch (const Throwable& e) {
        EXPECT_TRUE(e.IsKindOf(ParseException::GetThisClass()));
        EXPECT_TRUE(e.IsKindOf(Exception::GetThisClass()));
        EXPECT_FALSE(e.IsKindOf(Error::GetThisClass()));
        EXPECT_STREQ(e.GetRuntimeClass()->m_lpszClassName, "NumberFormatException");
    }
    try {
        OutOfMemoryError::_Raise();
    } catch (const Throwable& e) {
        EXPECT_TRUE(e.IsKindOf(SystemError::GetThisClass()));
        // SystemError belongs to the Error branch, so a handler for Exception does not catch it.
        EXPECT_FALSE(e.IsKindOf(Exception::GetThisClass()));
    }
}

TEST(SystemError, OutOfMemoryAlwaysCarriesCode14)
{
    // The second round shows that raising and catching the error once does not change what the
    // next raise carries.
    for (int i = 0; i < 2; ++i) {
        try {
            OutOfMemoryError::_Raise();
            FAIL();
        } catch (const Error& e) {
            // The cast to a reference throws if the object is no SystemError, so a wrong type
            // cannot pass unnoticed.
            const auto& s = dynamic_cast<const SystemError&>(e);
            EXPECT_EQ(s.GetErrorCode(), 14u);
            EXPECT_EQ(s.GetMessage(), L"Cannot allocate memory");
        }
    }
    EXPECT_EQ(OutOfMemoryError::_theInstance.GetErrorCode(), 14u);
}

TEST(SystemError, LastErrorOfAFailingCallAndItsText)
{
    errno = 0;
    ASSERT_EQ(::open("/nonexistent-folder-of-colvex/file", O_RDONLY), -1);
    try {
        // Without an argument the code comes from the last error, so nothing that could change
        // errno may stand between the failing call and this line.
        SystemError::_Raise();
        FAIL();
    } catch (const SystemError& e) {
        EXPECT_EQ(e.GetErrorCode(), 2u);
        EXPECT_EQ(e.GetMessage(), L"No such file or directory");
    }
    // An errno without a code of its own, and a code without a text.
    EXPECT_EQ(SystemError::ErrorCodeFromErrno(EDOM), 0x20000000u | EDOM);
    try {
        // The errno value sits in the low bits below the marker 0x20000000, which is how its text
        // can still be found.
        SystemError::_Raise(0x20000000u | EDOM);
    } catch (const SystemError& e) {
        EXPECT_EQ(e.GetMessage(), L"Numerical argument out of domain");
    }
    try {
        // A code without a text must still raise, with an empty message.
        SystemError::_Raise(987654);
    } catch (const SystemError& e) {
        EXPECT_EQ(e.GetMessage(), L"");
        EXPECT_EQ(e.GetFullMessage(), L"");
    }
}

using Messages = WithLanguage;

TEST_F(Messages, NumberFormatExceptionCarriesItsPositionAndLanguageText)
{
    // Only the message id and the start are given: the text comes from the language file and the
    // end stays at -1.
    try {
        NumberFormatException::_Raise(65067, 3);
        FAIL();
    } catch (const ParseException& e) {
        EXPECT_EQ(e.GetStartPos(), 3);
        EXPECT_EQ(e.GetEndPos(), -1);
        EXPECT_EQ(e.GetMessage(), L"Please enter a number.");
    }
    try {
        ParseException::_Raise(L"bad", 1, 4);
    } catch (const Exception& e) {
        const auto& p = dynamic_cast<const ParseException&>(e);
        EXPECT_EQ(p.GetStartPos(), 1);
        EXPECT_EQ(p.GetEndPos(), 4);
    }
}

TEST_F(Messages, RangeExceptionFillsTheFrameworkPrompt)
{
    auto text = [](uint32_t id) {
        try {
            RangeException::_Raise(id, L"0", L"10");
        } catch (const Exception& e) {
            return e.GetMessage();
        }
        // Returned when nothing was thrown, so a missing exception appears as a wrong text.
        return std::wstring(L"not raised");
    };
    EXPECT_EQ(text(61715), L"Please enter number between 0 and 10.");
    EXPECT_EQ(text(61714), L"Please enter an integer between 0 and 10.");
    // Loading another file in the middle of the test must affect the next exception, as the text
    // is looked up when it is raised.
    UseLanguage(L"ger64.dll");
    EXPECT_EQ(text(61715), L"Bitte geben Sie eine Zahl zwischen 0 und 10 ein.");
}

TEST_F(Messages, PromptShowsTheFullMessageWithTheExclamationStyle)
{
    // Records message boxes instead of showing them, so Prompt does not wait for a user.
    fw::ScopedRecordingMessages recording;
    auto inner = std::make_shared<Chained>(L"inner");
    Chained(L"outer", inner).Prompt();
    ASSERT_EQ(recording.service.shown.size(), 1u);
    EXPECT_EQ(recording.service.shown[0].text, L"outer: inner");
    EXPECT_EQ(recording.service.shown[0].type, 0x12030u);
}

TEST(FormatString, InsertsTextsWithoutReadingThemAsFormats)
{
    // The inserted "%2" must not be scanned again, or the result would be "x to x".
    EXPECT_EQ(FormatString2(L"%1 to %2", L"%2", L"x"), L"%2 to x");
    // "% " and "%a" are no placeholders and stay as they are, while %3 has no argument and becomes
    // empty, which leaves two spaces.
    EXPECT_EQ(FormatString1(L"100% of %1, %3 %a", L"y"), L"100% of y,  %a");
}
