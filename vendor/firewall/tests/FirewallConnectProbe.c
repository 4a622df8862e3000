/* Connects to an IPv4 address and port within a second: exit status 0 when connected, 1 otherwise. With
 * "listen" and a port it listens on that port instead, says so with one byte on its standard output, and waits to
 * be ended. Copies of it at different paths are different programs to the firewall. */

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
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

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    if (argv[1][0] == 'l') return Listen((unsigned short)atoi(argv[2]));
    int socket_ = socket(AF_INET, SOCK_STREAM, 0);
    struct sockaddr_in where = {0};
    where.sin_family = AF_INET;
    where.sin_port = htons((unsigned short)atoi(argv[2]));
    if (inet_pton(AF_INET, argv[1], &where.sin_addr) != 1) return 2;
    fcntl(socket_, F_SETFL, O_NONBLOCK);
    if (connect(socket_, (struct sockaddr*)&where, sizeof(where)) == 0) return 0;
    struct pollfd wait = {socket_, POLLOUT, 0};
    if (poll(&wait, 1, 1000) <= 0) return 1;
    int error = 0;
    socklen_t size = sizeof(error);
    getsockopt(socket_, SOL_SOCKET, SO_ERROR, &error, &size);
    return error == 0 ? 0 : 1;
}
