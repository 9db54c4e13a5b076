#pragma once
// The OpenGL context of the drawing device: OpenGL 4.5 compatibility on a
// surfaceless EGL display, so that it draws without a display server.
#include <memory>
#include <string>

namespace d3d {

class GLContext {
public:
    // Null with the reason in error when the platform offers no such context.
    static std::unique_ptr<GLContext> Create(std::string* error = nullptr);
    ~GLContext();
    GLContext(const GLContext&) = delete;
    GLContext& operator=(const GLContext&) = delete;

    // Makes the context the calling thread's current one (cheap when it already is).
    void MakeCurrent();
    const std::string& Renderer() const { return m_renderer; }

private:
    GLContext() = default;
    void* m_display = nullptr;
    void* m_context = nullptr;
    std::string m_renderer;
};

} // namespace d3d
