#pragma once
// The dialog bindings' link to the toolkit's windows.

namespace Tavlin {

// Makes every binding talk to the toolkit's windows. The library does it as
// it loads; a program names it at start so that its linker keeps the library
// although nothing else of it is called.
void InstallDDXToolkitLink();

} // namespace Tavlin
