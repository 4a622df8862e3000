/* Connects to an IPv4 address and port within a second: exit status 0 when connected, 1 otherwise. With
 * "listen" and a port it listens on that port instead, says so with one byte on its standard output, and waits to
 * be ended. With "repeat", an address and a port it stays running and connects once for every byte on its standard
 * input, answering '1' (connected) or '0' on its standard output, until its input ends: a program whose file
 * changes under it. The byte 'u' makes it remove its own file instead ('1' when it did), and 'm' rename it to
 * its name with "-moved" added. The byte 'w' connects giving the connection ten seconds (long enough for TCP to
 * send its first packet again) and answers '1' connected, '0' refused, 't' timed out, 'x' another failure.
 * Copies of it at different paths are different programs to the firewall. */

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

static int Listen(unsigned short port) {
    int listener = socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
    struct sockaddr_in where = {0};
    where.sin_family = AF_INET;
    where.sin_port = htons(port);
    if (bind(listener, (struct sockaddr*)&where, sizeof(where)) != 0 || listen(listener, 16) != 0) return 1;
    if (write(1, "l", 1) != 1) return 1;
    for (;;) pause();
}

/* 0 connected, ECONNREFUSED, ETIMEDOUT, or another error number. */
static int ConnectWithin(const char* address, const char* port, int milliseconds) {
    int socket_ = socket(AF_INET, SOCK_STREAM, 0);
    struct sockaddr_in where = {0};
    where.sin_family = AF_INET;
    where.sin_port = htons((unsigned short)atoi(port));
    int result = EINVAL;
    if (inet_pton(AF_INET, address, &where.sin_addr) == 1) {
        fcntl(socket_, F_SETFL, O_NONBLOCK);
        if (connect(socket_, (struct sockaddr*)&where, sizeof(where)) == 0) {
            result = 0;
        } else if (errno != EINPROGRESS) {
            result = errno;
        } else {
            struct pollfd wait = {socket_, POLLOUT, 0};
            int error = ETIMEDOUT;
            socklen_t size = sizeof(error);
            if (poll(&wait, 1, milliseconds) > 0) getsockopt(socket_, SOL_SOCKET, SO_ERROR, &error, &size);
            result = error;
        }
    }
    close(socket_);
    return result;
}

static int Connect(const char* address, const char* port) { return ConnectWithin(address, port, 1000) == 0 ? 0 : 1; }

int main(int argc, char** argv) {
    if (argc == 4 && argv[1][0] == 'r') {
        char asked = 0;
        while (read(0, &asked, 1) == 1) {
            char answer;
            if (asked == 'u') {
                /* A program that removes its own file. */
                char self[4096];
                const ssize_t length = readlink("/proc/self/exe", self, sizeof(self) - 1);
                if (length <= 0) return 1;
                self[length] = '\0';
                answer = unlink(self) == 0 ? '1' : '0';
            } else if (asked == 'm') {
                /* A program that renames its own file, to its name with "-moved" added. */
                char self[4096];
                char moved[4200];
                const ssize_t length = readlink("/proc/self/exe", self, sizeof(self) - 1);
                if (length <= 0) return 1;
                self[length] = '\0';
                snprintf(moved, sizeof(moved), "%s-moved", self);
                answer = rename(self, moved) == 0 ? '1' : '0';
            } else if (asked == 'w') {
                const int result = ConnectWithin(argv[2], argv[3], 10000);
                answer = result == 0 ? '1' : result == ECONNREFUSED ? '0' : result == ETIMEDOUT ? 't' : 'x';
            } else {
                answer = Connect(argv[2], argv[3]) == 0 ? '1' : '0';
            }
            if (write(1, &answer, 1) != 1) return 1;
        }
        return 0;
    }
    if (argc != 3) return 2;
    if (argv[1][0] == 'l') return Listen((unsigned short)atoi(argv[2]));
    return Connect(argv[1], argv[2]);
}
