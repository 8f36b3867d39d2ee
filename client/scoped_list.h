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

    // The next record, or null when the client reports a failure: a pointer
    // that a failed call did not set is never read. The pointer is the
    // list's, null from the open on and never cleared before a call, since a
    // client may set it at the first next only and fill that record in place
    // afterwards; a success that has never set it reads as a failure.
    const unsigned char *next() {
        const unsigned char *record = record_;  // a local, for the reason openOnce gives
        const std::int32_t code =
            returnCodeOfCall(status_, [this, &record] { Operations::next(handle_, &record, status_); });
        record_ = record;
        return code == 0 ? record : nullptr;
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
        record_ = nullptr;
    }

    StatusBlock *status_;
    ListHandle handle_ = 0;
    ListCount count_ = 0;
    const unsigned char *record_ = nullptr;  // the record pointer of the open list
    bool open_ = false;
};

}  // namespace dirbridge

#endif
