#pragma once
// The application object of the running program, as the library's windows
// reach it; null in a program without one (tests, tools).
namespace KZVLib {

class CKZVWinApp;

CKZVWinApp* GetKZVApp();
// The program registers its application object once it is made.
void SetKZVApp(CKZVWinApp* app);

} // namespace KZVLib
