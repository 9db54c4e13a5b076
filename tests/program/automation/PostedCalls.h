#pragma once

#include <deque>
#include <functional>
#include <mutex>

namespace test_support {

// The GUI thread of an automation test: posted calls wait here until the test
// runs them.
class PostedCalls {
public:
    void Post(std::function<void()> fn)
    {
        std::lock_guard lock(m_mutex);
        m_calls.push_back(std::move(fn));
    }
    void RunAll()
    {
        for (;;) {
            std::function<void()> fn;
            {
                std::lock_guard lock(m_mutex);
                if (m_calls.empty()) return;
                fn = std::move(m_calls.front());
                m_calls.pop_front();
            }
            fn();
        }
    }

private:
    std::mutex m_mutex;
    std::deque<std::function<void()>> m_calls;
};

} // namespace test_support
