/*
 * Translates errno values into the system and socket error codes declared alongside, and keeps one
 * last-error code per thread.
 */
#include "platform/win_error.h"

#include <cerrno>

namespace platform {

int winErrorFromErrno(int errnoValue) {
    switch (errnoValue) {
    case 0: return kErrorSuccess;
    case ENOENT:
    case ENOTDIR: return kErrorFileNotFound;
    case EACCES:
    case EPERM:
    case EBUSY:
    // A descriptor that would block counts as access denied, the same as a busy or refused open.
    case EWOULDBLOCK: return kErrorAccessDenied;
    case EBADF: return kErrorInvalidHandle;
    case EINVAL:
    case ENOTTY:
    case ERANGE: return kErrorInvalidParameter;
    case ENOSPC: return kErrorDiskFull;
    case ETIMEDOUT: return kErrorSemTimeout;
    case ECANCELED:
    // An interrupted call counts as an aborted operation, the same as a cancel.
    case EINTR: return kErrorOperationAborted;
    case EINPROGRESS: return kErrorIoPending;
    case ENODEV:
    case ENXIO:
    case ESHUTDOWN: return kErrorDeviceNotConnected;
    // Unlisted values fall back to a general failure here and to kWsaEInval for sockets, where
    // EBADF means not a socket rather than an invalid handle.
    default: return kErrorGenFailure;
    }
}

int wsaErrorFromErrno(int errnoValue) {
    switch (errnoValue) {
    case 0: return kErrorSuccess;
    case EBADF:
    case ENOTSOCK: return kWsaENotSock;
    case EADDRINUSE: return kWsaEAddrInUse;
    case EADDRNOTAVAIL: return kWsaEAddrNotAvail;
    case ECONNRESET:
    case EPIPE: return kWsaEConnReset;
    case ENOTCONN: return kWsaENotConn;
    case ETIMEDOUT: return kWsaETimedOut;
    case ECONNREFUSED: return kWsaEConnRefused;
    case EMFILE: return kWsaEMFile;
    case ENETUNREACH: return kWsaENetUnreach;
    case ECONNABORTED: return kWsaEConnAborted;
    case EHOSTUNREACH: return kWsaEHostUnreach;
    default: return kWsaEInval;
    }
}

namespace {
// Each thread reads back only the code its own calls set, starting from 0, which is kErrorSuccess.
thread_local int threadLastError = 0;
} // namespace

int lastError() { return threadLastError; }
void setLastError(int code) { threadLastError = code; }

} // namespace platform
