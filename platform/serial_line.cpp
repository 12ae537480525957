// The kernel's termios2 interface: <asm/termbits.h> declares the same names as <termios.h>, so
// this file is the only one that includes it, and it includes no C library terminal header.
#include "platform/serial_line.h"

#include <asm/termbits.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cerrno>

namespace platform::serial_line {

namespace {

// ioctl returns 0 on success and -1 with errno set on failure. This helper turns that into the
// 0-or-errno result that every call in this file returns.
int result(int rc) { return rc == 0 ? 0 : errno; }

// TCGETS2 and TCSETS2 carry the speeds as plain numbers in c_ispeed and c_ospeed rather than as
// coded baud constants.
int getTermios(int fd, termios2& t) { return result(ioctl(fd, TCGETS2, &t)); }
int setTermios(int fd, const termios2& t) { return result(ioctl(fd, TCSETS2, &t)); }

// Only the listed flags are cleared, so the data size, parity, speed and flow-control bits already
// in `t` are left as they are.
void raw(termios2& t) {
    t.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXANY);
    t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    t.c_cflag |= CREAD | CLOCAL;
    // VMIN 1 with VTIME 0 makes a read block until at least one byte has arrived, with no
    // inter-byte timer.
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
}

int modemBit(int fd, int bit, bool on) {
    return result(ioctl(fd, on ? TIOCMBIS : TIOCMBIC, &bit));
}

} // namespace

int makeRaw(int fd) {
    termios2 t{};
    if (const int error = getTermios(fd, t))
        return error;
    raw(t);
    return setTermios(fd, t);
}

int readSettings(int fd, LineSettings& s) {
    termios2 t{};
    if (const int error = getTermios(fd, t))
        return error;
    // Only the output speed is reported, because applySettings() always sets both speeds to the
    // same rate.
    s.baudRate = t.c_ospeed;
    switch (t.c_cflag & CSIZE) {
    case CS5: s.dataBits = 5; break;
    case CS6: s.dataBits = 6; break;
    case CS7: s.dataBits = 7; break;
    // The default case is reached only with CS8, the one remaining value of the two-bit CSIZE
    // field.
    default: s.dataBits = 8; break;
    }
    using P = LineSettings::Parity;
    // With CMSPAR, the parity bit is fixed: PARODD gives Mark (always 1) and its absence gives
    // Space (always 0).
    if (!(t.c_cflag & PARENB))
        s.parity = P::None;
    else if (t.c_cflag & CMSPAR)
        s.parity = (t.c_cflag & PARODD) ? P::Mark : P::Space;
    else
        s.parity = (t.c_cflag & PARODD) ? P::Odd : P::Even;
    s.parityCheck = (t.c_iflag & INPCK) != 0;
    s.twoStopBits = (t.c_cflag & CSTOPB) != 0;
    s.rtsCtsFlow = (t.c_cflag & CRTSCTS) != 0;
    s.xonXoffOut = (t.c_iflag & IXON) != 0;
    s.xonXoffIn = (t.c_iflag & IXOFF) != 0;
    s.xonChar = t.c_cc[VSTART];
    s.xoffChar = t.c_cc[VSTOP];
    return 0;
}

int applySettings(int fd, const LineSettings& s) {
    // The table is indexed by dataBits minus 5, so 7 data bits give index 2, which is CS7. The
    // range check below keeps that index within 0 to 3.
    static constexpr tcflag_t kSizes[] = {CS5, CS6, CS7, CS8};
    if (s.dataBits < 5 || s.dataBits > 8)
        return EINVAL;
    termios2 t{};
    if (const int error = getTermios(fd, t))
        return error;
    raw(t);
    // Both speed fields (output in CBAUD, input shifted up by IBSHIFT) and all framing and flow
    // bits are cleared first. This way nothing from the device's previous settings survives beside
    // the new ones.
    t.c_cflag &= ~static_cast<tcflag_t>(CBAUD | (CBAUD << IBSHIFT) | CSIZE | PARENB | PARODD | CMSPAR |
                                        CSTOPB | CRTSCTS);
    // BOTHER tells the kernel to take the rate from c_ospeed as a number, so a rate such as 250000
    // with no standard code still applies.
    t.c_cflag |= BOTHER | kSizes[s.dataBits - 5];
    t.c_ispeed = t.c_ospeed = s.baudRate;
    using P = LineSettings::Parity;
    if (s.parity != P::None)
        t.c_cflag |= PARENB;
    if (s.parity == P::Odd || s.parity == P::Mark)
        t.c_cflag |= PARODD;
    if (s.parity == P::Mark || s.parity == P::Space)
        t.c_cflag |= CMSPAR;
    if (s.twoStopBits)
        t.c_cflag |= CSTOPB;
    if (s.rtsCtsFlow)
        t.c_cflag |= CRTSCTS;
    // These input flags are cleared before being set from `s`, so turning an option off really
    // removes it.
    t.c_iflag &= ~static_cast<tcflag_t>(INPCK | IXON | IXOFF);
    if (s.parityCheck)
        t.c_iflag |= INPCK;
    if (s.xonXoffOut)
        t.c_iflag |= IXON;
    if (s.xonXoffIn)
        t.c_iflag |= IXOFF;
    t.c_cc[VSTART] = s.xonChar;
    t.c_cc[VSTOP] = s.xoffChar;
    return setTermios(fd, t);
}

int flushInput(int fd) { return result(ioctl(fd, TCFLSH, TCIFLUSH)); }
int flushOutput(int fd) { return result(ioctl(fd, TCFLSH, TCOFLUSH)); }
// TCSBRK with a non-zero argument sends no break and only waits until the output queue has been
// transmitted, as tcdrain does.
int drain(int fd) { return result(ioctl(fd, TCSBRK, 1)); }
int outputQueued(int fd, int& bytes) { return result(ioctl(fd, TIOCOUTQ, &bytes)); }

int modemLines(int fd, ModemLines& lines) {
    int bits = 0;
    if (const int error = result(ioctl(fd, TIOCMGET, &bits)))
        return error;
    lines.cts = (bits & TIOCM_CTS) != 0;
    lines.dsr = (bits & TIOCM_DSR) != 0;
    lines.ring = (bits & TIOCM_RNG) != 0;
    lines.carrier = (bits & TIOCM_CAR) != 0;
    return 0;
}

int setDtr(int fd, bool on) { return modemBit(fd, TIOCM_DTR, on); }
int setRts(int fd, bool on) { return modemBit(fd, TIOCM_RTS, on); }

bool isPseudoTerminal(int fd) {
    // Unix98 pty slaves use majors 136 to 143.
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode))
        return false;
    // The major number comes from the character device's device number. For a file that is not a
    // character device, the function has already returned false.
    const unsigned major = ::major(st.st_rdev);
    return major >= 136 && major <= 143;
}

} // namespace platform::serial_line
