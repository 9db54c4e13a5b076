/*
 * Decides what happens after an exception has escaped an event handler. ProcessWndProcException
 * rethrows the stored exception to sort it by type: a Tavlin exception is reported and the program
 * goes on, while anything else brings up a dialog with the exception's class and the event's
 * numbers. The two helpers for class name and message look at the exception currently being
 * handled, so they have to be called from inside a catch block.
 */
#include "program/app/ColvexApp.h"

#include "platform/fw/CodePage.h"
#include "platform/fw/MessageService.h"
#include "tavlin/Throwable.h"

#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace {

// The class name of the exception being handled, as the source spells it.
std::string CurrentExceptionClass()
{
    // Null when no exception is being handled.
    const std::type_info* type = abi::__cxa_current_exception_type();
    if (!type) return "unknown";
    int status = 0;
    // __cxa_demangle returns a buffer from malloc, so it has to be released with free, not delete.
    // If demangling fails, the raw type name is used below.
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type->name(), nullptr, nullptr, &status),
                                                std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(type->name());
}

// The exception's own sentence, for the framework's report; empty when it has none.
std::wstring CurrentExceptionMessage()
{
    try {
        // Rethrows the exception the caller is handling, to sort it by type here; with none in
        // progress this would end the program through std::terminate.
        throw;
    } catch (const fw::Exception& e) {
        return e.GetErrorMessage();
    } catch (const std::exception& e) {
        return fw::FromUtf8(e.what());
    } catch (...) {
        return {};
    }
}

} // namespace

std::wstring CColvexApp::UnhandledErrorText(const std::string& className, int windowId, int eventType)
{
    // Events carry no message parameters here: they are given as 0.
    char numbers[96];
    // Window 1001 and event 15 are shown as 0x03e9 and 0x000f. Even with eight hex digits in every
    // number the text has 66 characters and fits the buffer.
    std::snprintf(numbers, sizeof numbers, "HWND\t0x%04x\nmsg\t0x%04x\nwParam\t0x%08x\nlParam\t0x%08x",
                  static_cast<unsigned>(windowId), static_cast<unsigned>(eventType), 0u, 0u);
    return L"An unhandled error occurred in your program.\n\n"
           L"type\t" +
           fw::FromUtf8(className) + L"\n" + fw::FromUtf8(numbers) +
           L"\n\nSelect:\nAbort \tto terminate the program;\nRetry \tto see the error's own message and go on; or\n"
           L"Ignore \tto do nothing.\n\nAfter this dialog, you'll have a chance to save modified documents";
}

CColvexApp::AfterException CColvexApp::ProcessWndProcException(std::exception_ptr error, int windowId, int eventType)
{
    // rethrow_exception must not be given a null pointer.
    if (!error) return AfterException::GoOn;
    try {
        std::rethrow_exception(error);
    } catch (const Tavlin::Exception& e) {
        // Input the user corrects: the framework reports it and the program goes on.
        e.ReportError(fw::MB_ICONEXCLAMATION);
        return AfterException::GoOn;
    } catch (...) {
        const int answer = fw::ShowMessage(UnhandledErrorText(CurrentExceptionClass(), windowId, eventType),
                                           fw::MB_ABORTRETRYIGNORE | fw::MB_ICONERROR, L"Error!", MainWindowHandle());
        // Comes before the answer is looked at, so the offer to save is made on Abort as well.
        SaveAllModified();
        if (answer == fw::IDABORT) return AfterException::EndProgram;
        if (answer == fw::IDRETRY) {
            // Still inside the catch block, where the exception is available for rethrowing.
            // Ignore skips this and goes on just as Retry does afterwards.
            const std::wstring text = CurrentExceptionMessage();
            if (!text.empty()) fw::ShowMessage(text, fw::MB_OK | fw::MB_ICONEXCLAMATION);
        }
        return AfterException::GoOn;
    }
}
