// A TCP relay on loopback that holds every chunk of bytes for half the
// round trip before passing it on, each way, so that a client reaches the
// server as if the server were that far away; and that counts the round
// trips the client makes: how often the client sends after the server has
// answered.
//
//   delay_relay LISTEN_PORT TARGET_PORT ROUND_TRIP_MS
//
// Prints "listening" once it accepts connections, then, as each connection
// closes, "round trips N" on standard output. Runs until killed. Used by
// bench/postgres/run inside a private network namespace, where loopback is
// the only network and nothing else shares it.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Chunk {
  Clock::time_point due;
  std::vector<char> bytes;  // empty: the sender closed its side
};

// One direction of one connection: a reader that stamps each chunk with
// the time it is due and a writer that passes it on then.
class Direction {
 public:
  Direction(int from, int to, Clock::duration delay, std::atomic<long>* turns, std::atomic<bool>* lastWasReply,
            bool isRequest)
      : from_(from), to_(to), delay_(delay), turns_(turns), lastWasReply_(lastWasReply), isRequest_(isRequest) {}

  void Run() {
    std::thread writer([this] { Write(); });
    std::vector<char> buffer(1 << 16);
    for (;;) {
      const ssize_t n = read(from_, buffer.data(), buffer.size());
      Chunk chunk{Clock::now() + delay_, {}};
      if (n > 0) {
        chunk.bytes.assign(buffer.data(), buffer.data() + n);
        // A request after a reply starts a new round trip.
        if (isRequest_ && lastWasReply_->exchange(false)) ++*turns_;
        if (!isRequest_) lastWasReply_->store(true);
      }
      {
        std::lock_guard<std::mutex> lock(mutex_);
        queue_.push_back(std::move(chunk));
      }
      ready_.notify_one();
      if (n <= 0) break;
    }
    writer.join();
  }

 private:
  void Write() {
    for (;;) {
      Chunk chunk;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        ready_.wait(lock, [this] { return !queue_.empty(); });
        chunk = std::move(queue_.front());
        queue_.pop_front();
      }
      std::this_thread::sleep_until(chunk.due);
      if (chunk.bytes.empty()) {
        shutdown(to_, SHUT_WR);
        return;
      }
      std::size_t sent = 0;
      while (sent < chunk.bytes.size()) {
        const ssize_t n = write(to_, chunk.bytes.data() + sent, chunk.bytes.size() - sent);
        if (n <= 0) return;
        sent += static_cast<std::size_t>(n);
      }
    }
  }

  int from_, to_;
  Clock::duration delay_;
  std::atomic<long>* turns_;
  std::atomic<bool>* lastWasReply_;
  bool isRequest_;
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<Chunk> queue_;
};

int Connect(int port) {
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(s);
    return -1;
  }
  return s;
}

void NoDelay(int s) {
  int one = 1;
  setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

void Serve(int client, int targetPort, Clock::duration oneWay) {
  const int server = Connect(targetPort);
  if (server < 0) {
    close(client);
    return;
  }
  NoDelay(client);
  NoDelay(server);
  std::atomic<long> turns{0};
  std::atomic<bool> lastWasReply{true};  // the first request is a round trip
  Direction up(client, server, oneWay, &turns, &lastWasReply, true);
  Direction down(server, client, oneWay, &turns, &lastWasReply, false);
  std::thread upThread([&up] { up.Run(); });
  down.Run();
  upThread.join();
  close(client);
  close(server);
  std::printf("round trips %ld\n", turns.load());
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s LISTEN_PORT TARGET_PORT ROUND_TRIP_MS\n", argv[0]);
    return 2;
  }
  const int listenPort = std::atoi(argv[1]), targetPort = std::atoi(argv[2]);
  const auto oneWay = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double, std::milli>(std::atof(argv[3]) / 2));
  const int listener = socket(AF_INET, SOCK_STREAM, 0);
  int one = 1;
  setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(listenPort));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(listener, 16) != 0) {
    std::perror("delay_relay");
    return 1;
  }
  std::printf("listening\n");
  std::fflush(stdout);
  for (;;) {
    const int client = accept(listener, nullptr, nullptr);
    if (client < 0) continue;
    std::thread([client, targetPort, oneWay] { Serve(client, targetPort, oneWay); }).detach();
  }
}
