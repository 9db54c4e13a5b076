#pragma once
// The application's part in the toolkit's loop while it runs: idle work when
// the queue has run empty, a filter that sees every event before the windows
// (and before the splash screen) do, and the answer to exceptions that leave
// an event handler. The library's help calls go to the application's help,
// and the application reaches the main frame through it.
#include <memory>

class CColvexApp;

class AppEventHooks {
public:
    explicit AppEventHooks(CColvexApp& app);
    ~AppEventHooks();
    AppEventHooks(const AppEventHooks&) = delete;
    AppEventHooks& operator=(const AppEventHooks&) = delete;

private:
    class Filter;
    std::unique_ptr<Filter> m_filter;
};
