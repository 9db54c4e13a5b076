#include "program/project/ProjectSections.h"

#include "zeichna/document/BinInputFile.h"
#include "zeichna/document/BinOutputFile.h"

void WriteProjectSectionsB2(Zeichna::CBinOutputFile& file, int32_t version)
{
    (void)file;
    (void)version;
}

bool ReadProjectSectionsB2(Zeichna::CBinInputFile& file, int32_t version)
{
    (void)file;
    (void)version;
    return true;
}

std::function<void()> KeepProjectSectionsB2State()
{
    return [] {};
}
