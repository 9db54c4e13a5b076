#include "zeichna/document/LanguageStrings.h"

#include "kzvlib/KZVResourceHandler.h"

namespace Zeichna {

// The host's resource handler, when there is one, holds the language file.
bool LoadLanguageString(unsigned id, std::wstring& text)
{
    const auto* handler = KZVLib::KZVResourceHandler::pKZVResourceHandler;
    return handler && handler->LoadStringW(id, text) != 0;
}

std::wstring LoadedLanguageFile()
{
    const auto* handler = KZVLib::KZVResourceHandler::pKZVResourceHandler;
    return handler ? handler->GetLangFile() : std::wstring();
}

} // namespace Zeichna
