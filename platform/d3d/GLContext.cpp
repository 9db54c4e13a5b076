/*
 * Makes and switches OpenGL contexts that need no window. The process shares one EGL display, set
 * up on first use, and each GLContext owns one context on it. Create leaves the new context
 * current on the calling thread; MakeCurrent brings it back later. A per-thread pointer remembers
 * what was made current, so whatever releases or destroys a context must clear that pointer too.
 */
#include "platform/d3d/GLContext.h"

#include "platform/d3d/GLDevice.h"
#include "platform/d3d/GLHeaders.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstdio>
#include <iterator>
#include <mutex>

namespace d3d {

namespace {

// The reason in EGL's own words, for the message that says why there is no 3D.
std::string WithEglError(const char* what)
{
    static constexpr const char* kNames[] = {"EGL_SUCCESS",       "EGL_NOT_INITIALIZED",     "EGL_BAD_ACCESS",
                                             "EGL_BAD_ALLOC",     "EGL_BAD_ATTRIBUTE",       "EGL_BAD_CONFIG",
                                             "EGL_BAD_CONTEXT",   "EGL_BAD_CURRENT_SURFACE", "EGL_BAD_DISPLAY",
                                             "EGL_BAD_MATCH",     "EGL_BAD_NATIVE_PIXMAP",   "EGL_BAD_NATIVE_WINDOW",
                                             "EGL_BAD_PARAMETER", "EGL_BAD_SURFACE",         "EGL_CONTEXT_LOST"};
    const EGLint error = eglGetError();
    // EGL numbers its errors in sequence from EGL_SUCCESS (0x3000), and the table keeps that
    // order: 0x3003 gives index 3, EGL_BAD_ALLOC. A code outside the table is shown in hex.
    const EGLint index = error - EGL_SUCCESS;
    char other[32];
    std::snprintf(other, sizeof other, "EGL error 0x%x", unsigned(error));
    const char* name = index >= 0 && index < EGLint(std::size(kNames)) ? kNames[index] : other;
    return std::string(what) + " (" + name + ")";
}

// One display for the process: EGL hands out the same one anyway, and
// terminating it under live contexts of other devices would break them.
EGLDisplay SharedDisplay(std::string* error)
{
    static std::once_flag once;
    static EGLDisplay display = EGL_NO_DISPLAY;
    static std::string failure;
    // Setup is tried once per process. After a failure, later callers get the same stored reason
    // and no second attempt.
    std::call_once(once, [] {
        auto getPlatformDisplay =
            reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (!getPlatformDisplay) {
            failure = "EGL offers no platform displays";
            return;
        }
        EGLDisplay d = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (d == EGL_NO_DISPLAY) {
            failure = WithEglError("no surfaceless EGL display");
            return;
        }
        EGLint major = 0, minor = 0;
        if (!eglInitialize(d, &major, &minor)) {
            failure = WithEglError("the surfaceless EGL display cannot be initialised");
            return;
        }
        // Set only after eglInitialize has succeeded, so a display other than EGL_NO_DISPLAY is
        // ready for use.
        display = d;
    });
    if (display == EGL_NO_DISPLAY && error) *error = failure;
    return display;
}

// The context this thread last made current through this file: asking EGL
// every time costs more than a small draw.
thread_local void* t_current = nullptr;

} // namespace

std::unique_ptr<GLContext> GLContext::Create(std::string* error)
{
    EGLDisplay display = SharedDisplay(error);
    if (display == EGL_NO_DISPLAY) return nullptr;
    if (!eglBindAPI(EGL_OPENGL_API)) {
        if (error) *error = WithEglError("EGL cannot bind OpenGL");
        return nullptr;
    }
    const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION,
                                 4,
                                 EGL_CONTEXT_MINOR_VERSION,
                                 5,
                                 EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                 EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT,
                                 EGL_NONE};
    EGLContext context = eglCreateContext(display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes);
    if (context == EGL_NO_CONTEXT) {
        if (error) *error = WithEglError("no OpenGL 4.5 compatibility context");
        return nullptr;
    }
    std::unique_ptr<GLContext> c(new GLContext);
    // The handles are stored before the context is made current, so on failure the destructor
    // finds the context and destroys it.
    c->m_display = display;
    c->m_context = context;
    if (!eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
        if (error) *error = WithEglError("the OpenGL context cannot be made current");
        return nullptr;
    }
    t_current = context;
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    c->m_renderer = renderer ? renderer : "OpenGL";
    return c;
}

GLContext::~GLContext()
{
    if (!m_context) return;
    // EGL puts off destroying a context while it is current, so this thread lets go of it first.
    if (eglGetCurrentContext() == m_context) eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    // A later context could get the same handle value, and MakeCurrent would then wrongly skip the
    // switch.
    if (t_current == m_context) t_current = nullptr;
    eglDestroyContext(m_display, m_context);
}

void ReleaseCurrentContext()
{
    if (eglGetCurrentContext() != EGL_NO_CONTEXT)
        eglMakeCurrent(eglGetCurrentDisplay(), EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    t_current = nullptr;
}

void GLContext::MakeCurrent()
{
    if (t_current == m_context) return;
    // If EGL refuses the switch, t_current keeps its old value and the next call tries again.
    if (eglGetCurrentContext() == m_context || eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, m_context))
        t_current = m_context;
}

} // namespace d3d
