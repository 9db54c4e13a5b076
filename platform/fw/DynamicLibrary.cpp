/*
 * Owns one dlopen handle, released by Close, by the destructor or by the next Open. Addresses from
 * Symbol must not be used once the library is unloaded.
 */
#include "platform/fw/DynamicLibrary.h"

#include <dlfcn.h>

#include <utility>

namespace fw {

DynamicLibrary::~DynamicLibrary()
{
    Close();
}

// The source is left with a null handle, so its destructor does not unload the library.
DynamicLibrary::DynamicLibrary(DynamicLibrary&& other) noexcept
    : m_handle(std::exchange(other.m_handle, nullptr)), m_path(std::move(other.m_path)),
      m_error(std::move(other.m_error))
{}

DynamicLibrary& DynamicLibrary::operator=(DynamicLibrary&& other) noexcept
{
    // Without this test a self-move would close its own library.
    if (this != &other) {
        Close();
        m_handle = std::exchange(other.m_handle, nullptr);
        m_path = std::move(other.m_path);
        m_error = std::move(other.m_error);
    }
    return *this;
}

bool DynamicLibrary::Open(const std::filesystem::path& absolutePath)
{
    // The old library goes even if the new one fails to load.
    Close();
    m_error.clear();
    if (!absolutePath.is_absolute()) {
        m_error = "not an absolute path: " + absolutePath.string();
        return false;
    }
    // RTLD_NOW makes unresolved functions fail here instead of at their first call.
    m_handle = ::dlopen(absolutePath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!m_handle) {
        const char* e = ::dlerror();
        m_error = e ? e : "cannot load " + absolutePath.string();
        return false;
    }
    m_path = absolutePath;
    return true;
}

void DynamicLibrary::Close()
{
    if (m_handle) ::dlclose(m_handle);
    m_handle = nullptr;
    m_path.clear();
}

void* DynamicLibrary::Symbol(const char* name) const
{
    if (!m_handle || !name) return nullptr;
    return ::dlsym(m_handle, name);
}

} // namespace fw
