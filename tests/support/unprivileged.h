#pragma once

#ifndef _WIN32
#include <unistd.h>
#endif

namespace stadivox::test {

// File rights mean nothing to root, and the tests run as root in CI: while this lives, the
// process acts as the unprivileged user "nobody", so a folder or file without rights fails as
// it would for a player. Files that the test makes meanwhile must allow that user in.
class ActAsUnprivilegedUser {
public:
    ActAsUnprivilegedUser() {
#ifndef _WIN32
        if (::geteuid() == 0 && ::setegid(kNobody) == 0 && ::seteuid(kNobody) == 0) {
            switched_ = true;
        }
#endif
    }
    ActAsUnprivilegedUser(const ActAsUnprivilegedUser&) = delete;
    ActAsUnprivilegedUser& operator=(const ActAsUnprivilegedUser&) = delete;
    ~ActAsUnprivilegedUser() {
#ifndef _WIN32
        if (switched_) {
            [[maybe_unused]] const int user = ::seteuid(0);
            [[maybe_unused]] const int group = ::setegid(0);
        }
#endif
    }

private:
#ifndef _WIN32
    static constexpr unsigned kNobody = 65534;
#endif
    bool switched_ = false;
};

}  // namespace stadivox::test
