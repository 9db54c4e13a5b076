#include "program/project/ProjectSections.h"

#include "zeichna/document/BinInputFile.h"
#include "zeichna/document/BinOutputFile.h"

void WriteProjectSectionsB1(Zeichna::CBinOutputFile& file, int32_t version)
{
    (void)file;
    (void)version;
}

void ReadProjectSectionsB1(Zeichna::CBinInputFile& file, int32_t version)
{
    (void)file;
    (void)version;

}

std::function<void()> KeepProjectSectionsB1State()
{
    return [] {};
}
