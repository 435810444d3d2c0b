// Turning what the library throws into the last error, and the fault that makes an
// allocation inside an exported call fail.
#include "platform/win32/guarded.h"

#include <cerrno>
#include <new>
#include <stdexcept>
#include <system_error>

#include "platform/win32/device_internal.h"
#include "platform/win32/faults.h"

namespace {

thread_local int t_nGuardedCalls = 0;

}  // namespace

void device::FailFromCurrentException() noexcept
{
    try {
        throw;
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    } catch (const std::length_error&) {
        // A string or vector asked for more than it can ever hold.
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    } catch (const std::system_error& e) {
        // Threads and the file system library report the host's errno; no thread or no
        // memory to be had is running out all the same.
        const int err = e.code().category() == std::generic_category() || e.code().category() == std::system_category()
                            ? e.code().value()
                            : ENOMEM;
        SetLastError(err == EAGAIN || err == ENOMEM ? ERROR_NOT_ENOUGH_MEMORY : ErrorFromErrno(err));
    } catch (...) {
        SetLastError(ERROR_GEN_FAILURE);
    }
}

device::GuardedCall::GuardedCall() noexcept
{
    ++t_nGuardedCalls;
}

device::GuardedCall::~GuardedCall()
{
    --t_nGuardedCalls;
}

bool device::AllocationFails() noexcept
{
    if (t_nGuardedCalls == 0)
        return false;
    SharedFault<int>& nLeft = DeviceFaultSettings().nAllocationsBeforeOutOfMemory;
    const int n = nLeft;
    if (n < 0)
        return false;
    nLeft = n - 1;  // the failing one leaves -1: memory is back
    return n == 0;
}
