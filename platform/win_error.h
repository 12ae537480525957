#pragma once

namespace platform {

// System error codes as the system shows them in its messages.
enum WinError : int {
    kErrorSuccess = 0,
    kErrorFileNotFound = 2,
    kErrorAccessDenied = 5,
    kErrorInvalidHandle = 6,
    kErrorGenFailure = 31,
    kErrorInvalidParameter = 87,
    kErrorDiskFull = 112,
    kErrorSemTimeout = 121,
    kWaitTimeout = 258,
    kErrorNoMoreItems = 259,
    kErrorOperationAborted = 995,
    kErrorIoIncomplete = 996,
    kErrorIoPending = 997,
    kErrorDeviceNotConnected = 1167,
};

// Socket error codes as the system shows them.
enum WsaError : int {
    kWsaEIntr = 10004,        // a blocking call was ended by closing its socket
    kWsaEInval = 10022,
    kWsaEMFile = 10024,
    kWsaEInProgress = 10036,  // another blocking call on the socket is under way
    kWsaENotSock = 10038,
    kWsaEAddrInUse = 10048,
    kWsaEAddrNotAvail = 10049,
    kWsaENetUnreach = 10051,
    kWsaEConnAborted = 10053,
    kWsaEConnReset = 10054,
    kWsaENotConn = 10057,
    kWsaETimedOut = 10060,
    kWsaEConnRefused = 10061,
    kWsaEHostUnreach = 10065,
};

// The system error code for an errno value of a file or device call.
int winErrorFromErrno(int errnoValue);

// The socket error code for an errno value of a socket call.
int wsaErrorFromErrno(int errnoValue);

// The error code of the calling thread's last failed platform call (GetLastError).
int lastError();
void setLastError(int code);

} // namespace platform
