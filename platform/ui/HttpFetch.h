#pragma once
// Fetches a document over http or https (no other scheme, redirects
// included), with a time limit and a size limit.
#include <string>

namespace ui {

bool FetchUrl(const std::string& url, std::string& body, std::string& error, long timeoutSeconds = 15,
              size_t maxBytes = 4 << 20);

} // namespace ui
