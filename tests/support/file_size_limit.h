// A call made under a file-size limit: a write past the limit fails as on a full disk (and binds
// root too, unlike permissions). The limit and the signal it raises are given back after it.
#pragma once

#include <csignal>

#include <sys/resource.h>

namespace testsupport {

template <class F> auto WithFileSizeLimit(rlim_t bytes, F call) {
    struct rlimit kept {};
    ::getrlimit(RLIMIT_FSIZE, &kept);
    auto* previous = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = kept;
    small.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &small);
    auto result = call();
    ::setrlimit(RLIMIT_FSIZE, &kept);
    std::signal(SIGXFSZ, previous);
    return result;
}

} // namespace testsupport
