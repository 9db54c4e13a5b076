// Stands in for the optimiser's worker program. It speaks the workers'
// protocol on descriptor 3; COLVEX_FAKE_WORKER says how it goes wrong:
//   wrong     every trial's error is 42
//   die:N     it ends without a word after answering N trials
//   refuse    it refuses every search
#include "platform/fw/Process.h"
#include "program/app/OptimizerWorkerProtocol.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace ow = optimizer_worker;

int main()
{
    const char* mode = std::getenv("COLVEX_FAKE_WORKER");
    const std::string how = mode ? mode : "";
    const int dieAfter = how.rfind("die:", 0) == 0 ? std::atoi(how.c_str() + 4) : -1;
    const int fd = fw::kHandedOverDescriptor;
    std::string buffer(64 * 1024, '\0');
    int answered = 0;
    for (;;) {
        const ssize_t n = ::recv(fd, buffer.data(), buffer.size(), 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return 0;
        const std::string_view message(buffer.data(), static_cast<size_t>(n));
        std::string reply;
        if (ow::KindOf(message) == ow::MessageKind::Setup) {
            reply = how == "refuse" ? ow::EncodeReady(false, "refused") : ow::EncodeReady(true, {});
        } else if (const auto job = ow::DecodeJob(message)) {
            if (answered == dieAfter) return 3;
            reply = ow::EncodeAnswer(job->id, how == "wrong" ? 42.0 : 1.0);
            ++answered;
        } else {
            return 2;
        }
        if (::send(fd, reply.data(), reply.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(reply.size())) return 2;
    }
}
