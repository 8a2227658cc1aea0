// The references of the idle benchmark: a bare GLFW window of the
// program's size that either clears and swaps at 60 frames a second, paced
// by sleeping out the rest of each 16 ms as the program's run loop does
// (--swap), waits in glfwWaitEvents and draws only when asked (--wait), or
// waits in glfwWaitEventsTimeout of 0.1 s, ten wake-ups a second as a
// program with a 0.1 s timer would (--wait-timeout). It runs until killed.
#include <GL/gl.h>
#include <GLFW/glfw3.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

int main(int argc, char** argv) {
    const bool swap = argc > 1 && std::strcmp(argv[1], "--swap") == 0;
    const bool wait = argc > 1 && std::strcmp(argv[1], "--wait") == 0;
    const bool waitTimeout = argc > 1 && std::strcmp(argv[1], "--wait-timeout") == 0;
    if (!swap && !wait && !waitTimeout) {
        std::fprintf(stderr, "usage: %s --swap|--wait|--wait-timeout\n", argv[0]);
        return 2;
    }
    if (!glfwInit()) {
        return 1;
    }
    glfwWindowHint(GLFW_RESIZABLE, GLFW_FALSE);
    GLFWwindow* window = glfwCreateWindow(525, 700, "bare window", nullptr, nullptr);
    if (window == nullptr) {
        glfwTerminate();
        return 1;
    }
    glfwMakeContextCurrent(window);
    glClearColor(0.2f, 0.2f, 0.25f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glfwSwapBuffers(window);
    std::printf("bare window open\n");
    std::fflush(stdout);
    constexpr auto kInterval = std::chrono::milliseconds(16);
    while (!glfwWindowShouldClose(window)) {
        if (wait) {
            glfwWaitEvents();
            continue;
        }
        if (waitTimeout) {
            glfwWaitEventsTimeout(0.1);
            continue;
        }
        const auto start = std::chrono::steady_clock::now();
        glClear(GL_COLOR_BUFFER_BIT);
        glfwSwapBuffers(window);
        glfwPollEvents();
        const auto spent = std::chrono::steady_clock::now() - start;
        if (spent < kInterval) {
            std::this_thread::sleep_for(kInterval - spent);
        }
    }
    glfwDestroyWindow(window);
    glfwTerminate();
    return 0;
}
