// One open DirectoryClient list, closed when the holder goes out of scope, so
// that every path out of a query closes exactly the list it opened.
#ifndef DIRBRIDGE_CLIENT_SCOPED_LIST_H
#define DIRBRIDGE_CLIENT_SCOPED_LIST_H

#include <cstdint>

#include "directory_client.h"
#include "status_protocol.h"

namespace dirbridge {

// Operations: a type with static open(handle, count, status),
// next(handle, record, status) and close(handle, status).
template <typename Operations>
class ScopedList {
public:
    explicit ScopedList(StatusBlock *status) : status_(status) {}
    ~ScopedList() {
        if (open_) Operations::close(handle_, status_);
    }
    ScopedList(const ScopedList &) = delete;
    ScopedList &operator=(const ScopedList &) = delete;

    // Opens the list; answers the open's returnCode. The list counts as open
    // only when that is 0.
    std::int32_t open() {
        const std::int32_t code = returnCodeOfCall(status_, [this] { openOnce(); });
        open_ = code == 0;
        return code;
    }

    // Opens the list as open() does, with the entry list's one
    // InitializeClient after a -1445 (status_protocol.h).
    InitializingOpen openInitializingOnce() {
        const InitializingOpen outcome = dirbridge::openInitializingOnce(
            status_, [this] { openOnce(); }, [this] { InitializeClient(nullptr, nullptr, nullptr, status_); });
        open_ = outcome.returnCode == 0;
        return outcome;
    }

    ListCount count() const { return count_; }

    // How a walk ended.
    enum class WalkEnd { Exhausted, Stopped, Failed };

    // Fetches the open list's records in order, at most count() of them, and
    // hands each to `visit`, which answers true to end the walk there; once
    // per open. A next that fails ends it too (Failed), its pointer unread.
    // The record pointer is one for the whole walk, null from the open on and
    // never cleared before a next, since a client may set it at the first
    // next only and fill that record in place afterwards. So only the first
    // next can succeed without ever having set it, which reads as a failure;
    // later ones are checked by returnCode alone (a null written over a set
    // pointer breaks the client's promise as any unusable pointer would).
    template <typename Visit>
    WalkEnd walk(Visit visit) {
        const unsigned char *record = nullptr;
        unsigned left = count_;
        if (left == 0) return WalkEnd::Exhausted;
        if (!fetch(&record) || !record) return WalkEnd::Failed;
        for (;;) {
            if (visit(record)) return WalkEnd::Stopped;
            if (--left == 0) return WalkEnd::Exhausted;
            if (!fetch(&record)) return WalkEnd::Failed;
        }
    }

    // Closes now rather than at the end of the scope.
    void close() {
        if (open_) Operations::close(handle_, status_);
        open_ = false;
    }

private:
    // Through locals: the client never learns where the list object lies, so
    // the compiler may keep its members in registers across the client calls.
    void openOnce() {
        ListHandle handle = 0;
        ListCount count = 0;
        Operations::open(&handle, &count, status_);
        handle_ = handle;
        count_ = count;
    }

    // One next into the walk's record pointer; whether it succeeded. The
    // pointer stays in memory across the client's calls, so nothing is
    // stored to it before one.
    bool fetch(const unsigned char **record) {
        return returnCodeOfCall(status_, [this, record] { Operations::next(handle_, record, status_); }) == 0;
    }

    StatusBlock *status_;
    ListHandle handle_ = 0;
    ListCount count_ = 0;
    bool open_ = false;
};

}  // namespace dirbridge

#endif
