// The server behind the pseudo-terminal: at a line speed a transfer takes as
// long as a real line needs for the request and the reply.

#include "tools/devsim/sim_server.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "shared/base/crc16.h"

namespace surpio::devsim {
namespace {

using Bytes = std::vector<std::uint8_t>;

struct TLineCase {
  const char* Name;
  std::uint32_t Baud;  // the server's fixed speed
  bool LineBaud;       // or the terminal's
  speed_t TerminalSpeed;
  double BitsPerSecond;  // what the transfer must take its time at
};

TEST(SimServer, PacesATransferAsARealLine) {
  for (const TLineCase& c : {TLineCase{"fixed", 9600, false, B115200, 9600},
                             TLineCase{"terminal", 0, true, B4800, 4800}}) {
    TSimConfig config;
    config.Baud = c.Baud;
    config.LineBaud = c.LineBaud;
    TSimServer server(config);
    const int fd = ::open(server.SlavePath().c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(fd, 0);
    termios tio{};
    ::tcgetattr(fd, &tio);
    ::cfmakeraw(&tio);
    ::cfsetispeed(&tio, c.TerminalSpeed);
    ::cfsetospeed(&tio, c.TerminalSpeed);
    ::tcsetattr(fd, TCSANOW, &tio);
    server.Start();

    // A read of 100 bytes: 9 request bytes, 103 reply bytes, 10 bits each.
    Bytes request{0xF1, 100, 0, 0x00, 0x00, 0x00, 0x20};
    const std::uint16_t crc = shared::Crc16Of(request, 0x1021, 0x8000);
    request.push_back(static_cast<std::uint8_t>(crc));
    request.push_back(static_cast<std::uint8_t>(crc >> 8));
    const double wire = (9 + 103) * 10 / c.BitsPerSecond;

    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(::write(fd, request.data(), request.size()), 9);
    // Read to a deadline: an interrupted poll or an empty read is not the end
    // of the reply on a busy machine.
    std::size_t got = 0;
    int lastErrno = 0;
    const auto deadline = start + std::chrono::seconds(5);
    while (got < 103 && std::chrono::steady_clock::now() < deadline) {
      pollfd pfd{fd, POLLIN, 0};
      if (::poll(&pfd, 1, 100) <= 0) {
        lastErrno = errno;
        continue;
      }
      std::uint8_t buffer[256];
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n <= 0) {
        lastErrno = errno;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        continue;
      }
      got += static_cast<std::size_t>(n);
    }
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(got, 103u) << c.Name << ", last error: " << std::strerror(lastErrno);
    EXPECT_EQ(server.BytesReceived(), 9u) << c.Name;
    // The server counts a write once it returns, which may be after the
    // bytes have been read here.
    for (int k = 0; k < 1000 && server.BytesSent() < 103u; ++k) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(server.BytesSent(), 103u) << c.Name;
    // Pacing never makes a transfer faster; a loaded machine may make it slower.
    EXPECT_GE(took.count(), 0.95 * wire) << c.Name;
    EXPECT_LE(took.count(), wire + 2.0) << c.Name;
    server.Stop();
    ::close(fd);
  }
}

}  // namespace
}  // namespace surpio::devsim
