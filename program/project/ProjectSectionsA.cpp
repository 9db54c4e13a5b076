#include "program/project/ProjectSections.h"

#include "zeichna/document/BinInputFile.h"
#include "zeichna/document/BinOutputFile.h"

void WriteProjectSectionsA(Zeichna::CBinOutputFile& file, int32_t version)
{
    (void)file;
    (void)version;
}

void ReadProjectSectionsA(Zeichna::CBinInputFile& file, int32_t version)
{
    (void)file;
    (void)version;

}

std::function<void()> KeepProjectSectionsAState()
{
    return [] {};
}
