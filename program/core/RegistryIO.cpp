#include "program/core/RegistryIO.h"

CRegistryIOList* g_pRegistryIOList = nullptr;

// An object made while no registry exists stays unregistered rather than
// reaching through a null registry.
CRegistryIO::CRegistryIO()
{
    if (g_pRegistryIOList) g_pRegistryIOList->Add(this);
}

CRegistryIO::CRegistryIO(const CRegistryIO&) : CRegistryIO() {}

CRegistryIO::~CRegistryIO()
{
    if (g_pRegistryIOList) g_pRegistryIOList->Remove(this);
}

CRegistryIOList::CRegistryIOList()
{
    g_pRegistryIOList = this;
}

CRegistryIOList::~CRegistryIOList()
{
    if (g_pRegistryIOList == this) g_pRegistryIOList = nullptr;
}

void CRegistryIOList::Add(CRegistryIO* object)
{
    m_objects.PushBack(object);
}

void CRegistryIOList::Remove(CRegistryIO* object)
{
    for (size_t i = 0; i < m_objects.Size(); ++i) {
        if (m_objects[i] == object) {
            m_objects.Erase(i);
            return;
        }
    }
}

void CRegistryIOList::LoadAll()
{
    // By index: a Load may construct or destroy settings objects of its own.
    for (size_t i = 0; i < m_objects.Size(); ++i) m_objects[i]->Load();
}
