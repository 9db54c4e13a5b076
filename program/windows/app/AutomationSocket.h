#pragma once
// The running program's automation socket: the document's dispatch table and
// the main frame's DDE conversation, served on the GUI thread. Requests wait
// while an operation runs; inside a modal loop only the DDE forms run.
// A program started for automation does not end while a client is
// connected (closing its frame hides it), and ends with its last client
// unless its window was shown to the user.
#include <filesystem>
#include <string>

class CColvexApp;

// Start-up: listens on socketPath, or on "<pid>.sock" in the socket folder
// when it is empty. Where that cannot be, the program runs without
// automation and says why once on the error output.
void OpenAutomationSocket(CColvexApp& app, const std::string& socketPath);
// Closes every connection and removes the socket.
void CloseAutomationSocket();
// The socket listened on; empty while there is none.
std::filesystem::path AutomationSocketPath();
