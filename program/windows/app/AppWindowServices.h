#pragma once
// The window forms of the application's services: status bar and pop-up
// output, the Yes/No task dialog, the file dialog, the clipboard and the
// beep. The program installs them once the toolkit runs; the numerics keep
// seeing only the headless interfaces.
class wxFrame;

// Installs the services; false (nothing installed) while the toolkit is not
// running.
bool InstallAppWindowServices();
// Back to the headless forms, when installed.
void RemoveAppWindowServices();

// The frame whose status bar takes the messages and over which pop-ups
// appear; null when there is none (status messages are then dropped).
void SetAppMainFrame(wxFrame* frame);
