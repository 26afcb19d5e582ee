#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cctype>
#include <cstdint>
#include <string>

namespace server {

// A bare TCP connection to the server, for requests no HTTP client would send and for many held
// polls without a thread each. Closed when destroyed.
class RawConnection {
public:
    explicit RawConnection(int port) {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // A generous bound, so that a server that never answers fails the test instead of hanging it.
        timeval timeout{30, 0};
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        if (::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) close();
        int one = 1;
        if (fd_ >= 0) ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    }
    ~RawConnection() { close(); }
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool connected() const { return fd_ >= 0; }
    // False once the server stopped taking what is sent (it may have refused and closed).
    bool send(const std::string& bytes) {
        size_t done = 0;
        while (fd_ >= 0 && done < bytes.size()) {
            ssize_t sent = ::send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
            if (sent <= 0) return false;
            done += static_cast<size_t>(sent);
        }
        return fd_ >= 0;
    }
    // The status of the next answer (its body read too), or 0 when the connection ended first.
    int readStatus(std::string* body = nullptr) {
        std::string& text = pending_;
        size_t headerEnd;
        while ((headerEnd = text.find("\r\n\r\n")) == std::string::npos)
            if (!readMore()) return 0;
        size_t length = 0;
        size_t field = lowered(text.substr(0, headerEnd)).find("content-length:");
        if (field != std::string::npos) length = std::stoul(text.substr(field + 15));
        while (text.size() < headerEnd + 4 + length)
            if (!readMore()) return 0;
        int status = std::stoi(text.substr(9, 3));
        if (body) *body = text.substr(headerEnd + 4, length);
        text.erase(0, headerEnd + 4 + length);
        return status;
    }
    // True when some of an answer has arrived, without waiting for it.
    bool answerArrived() {
        char byte;
        return !pending_.empty() || (fd_ >= 0 && ::recv(fd_, &byte, 1, MSG_PEEK | MSG_DONTWAIT) > 0);
    }
    void close() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

private:
    static std::string lowered(std::string text) {
        for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return text;
    }
    bool readMore() {
        char buffer[16384];
        ssize_t got = fd_ >= 0 ? ::recv(fd_, buffer, sizeof buffer, 0) : -1;
        if (got <= 0) return false;
        pending_.append(buffer, static_cast<size_t>(got));
        return true;
    }

    int fd_ = -1;
    std::string pending_;
};

}  // namespace server
