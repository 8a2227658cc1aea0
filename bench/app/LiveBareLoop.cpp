// The reference of the live-view benchmark: a bare loop on one thread that
// reads an RTSP stream with libavformat, decodes its H.264 pictures with
// libavcodec (one decoder thread, as the program's player opens it),
// uploads each picture's three planes into textures and draws them as one
// quad, 16:9 across the width of a window of the program's size, then
// swaps. It runs until SIGTERM or SIGINT, or until the stream ends, then
// prints "decoded <n> drawn <n>".
//
//     tess_live_bare_loop rtsp://user:password@127.0.0.1:8554/porch
//
// Prints "bare live loop window <X window id>" once the first picture was
// drawn.
#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>
#include <GLFW/glfw3.h>

// GLFW's native header wants X extension headers this build lacks; the
// window's X id is an unsigned long.
extern "C" unsigned long glfwGetX11Window(GLFWwindow* window);

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/pixfmt.h>
}

#include <atomic>
#include <csignal>
#include <cstdio>

namespace {

constexpr int kWindowWidth = 525;
constexpr int kWindowHeight = 700;

std::atomic<bool> stopAsked{false};

void askStop(int) { stopAsked = true; }

int interrupted(void*) { return stopAsked.load() ? 1 : 0; }

const char* const kVertexShader = R"(
attribute vec2 a_position;
attribute vec2 a_texCoord;
varying vec2 v_texCoord;
void main() {
    gl_Position = vec4(a_position, 0.0, 1.0);
    v_texCoord = a_texCoord;
}
)";

// BT.601 limited range, as the decoder's pictures are.
const char* const kFragmentShader = R"(
varying vec2 v_texCoord;
uniform sampler2D u_y;
uniform sampler2D u_u;
uniform sampler2D u_v;
void main() {
    float y = 1.1644 * (texture2D(u_y, v_texCoord).r - 0.0625);
    float u = texture2D(u_u, v_texCoord).r - 0.5;
    float v = texture2D(u_v, v_texCoord).r - 0.5;
    gl_FragColor = vec4(y + 1.5960 * v, y - 0.3918 * u - 0.8130 * v, y + 2.0172 * u, 1.0);
}
)";

GLuint compile(GLenum kind, const char* source) {
    const GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    return ok != 0 ? shader : 0;
}

GLuint makeProgram() {
    const GLuint vertex = compile(GL_VERTEX_SHADER, kVertexShader);
    const GLuint fragment = compile(GL_FRAGMENT_SHADER, kFragmentShader);
    if (vertex == 0 || fragment == 0) return 0;
    const GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glBindAttribLocation(program, 0, "a_position");
    glBindAttribLocation(program, 1, "a_texCoord");
    glLinkProgram(program);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok == 0) return 0;
    glUseProgram(program);
    glUniform1i(glGetUniformLocation(program, "u_y"), 0);
    glUniform1i(glGetUniformLocation(program, "u_u"), 1);
    glUniform1i(glGetUniformLocation(program, "u_v"), 2);
    return program;
}

// The three plane textures, defined at the picture's size on its first
// upload and filled in place afterwards.
struct Planes {
    GLuint textures[3] = {0, 0, 0};
    int width = 0;
    int height = 0;

    void upload(const AVFrame* frame) {
        const bool define = frame->width != width || frame->height != height;
        width = frame->width;
        height = frame->height;
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        for (int plane = 0; plane < 3; ++plane) {
            const int w = plane == 0 ? width : (width + 1) / 2;
            const int h = plane == 0 ? height : (height + 1) / 2;
            glActiveTexture(GL_TEXTURE0 + plane);
            glBindTexture(GL_TEXTURE_2D, textures[plane]);
            glPixelStorei(GL_UNPACK_ROW_LENGTH, frame->linesize[plane]);
            if (define) {
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
                glTexImage2D(GL_TEXTURE_2D, 0, GL_LUMINANCE, w, h, 0, GL_LUMINANCE, GL_UNSIGNED_BYTE,
                             frame->data[plane]);
            } else {
                glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, GL_LUMINANCE, GL_UNSIGNED_BYTE, frame->data[plane]);
            }
        }
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    }
};

// One quad, 16:9 across the window's width, in its middle.
void drawQuad() {
    const float half = (float(kWindowWidth) * 9.0f / 16.0f) / float(kWindowHeight);
    const GLfloat positions[] = {-1, -half, 1, -half, -1, half, 1, half};
    const GLfloat coords[] = {0, 1, 1, 1, 0, 0, 1, 0};
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, positions);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 0, coords);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s rtsp://...\n", argv[0]);
        return 2;
    }
    std::signal(SIGTERM, askStop);
    std::signal(SIGINT, askStop);

    AVFormatContext* input = avformat_alloc_context();
    input->interrupt_callback.callback = interrupted;
    AVDictionary* options = nullptr;
    av_dict_set(&options, "timeout", "5000000", 0);
    const int opened = avformat_open_input(&input, argv[1], nullptr, &options);
    av_dict_free(&options);
    if (opened != 0 || avformat_find_stream_info(input, nullptr) < 0) {
        std::fprintf(stderr, "the stream does not open\n");
        return 1;
    }
    const int stream = av_find_best_stream(input, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (stream < 0) {
        std::fprintf(stderr, "no video in the stream\n");
        return 1;
    }
    const AVCodec* codec = avcodec_find_decoder(input->streams[stream]->codecpar->codec_id);
    AVCodecContext* decoder = avcodec_alloc_context3(codec);
    (void)avcodec_parameters_to_context(decoder, input->streams[stream]->codecpar);
    decoder->thread_count = 1;
    if (avcodec_open2(decoder, codec, nullptr) < 0) {
        std::fprintf(stderr, "the decoder does not open\n");
        return 1;
    }

    if (!glfwInit()) return 1;
    glfwWindowHint(GLFW_RESIZABLE, GLFW_FALSE);
    GLFWwindow* window = glfwCreateWindow(kWindowWidth, kWindowHeight, "bare live loop", nullptr, nullptr);
    if (window == nullptr) return 1;
    glfwMakeContextCurrent(window);
    glfwSwapInterval(0);
    if (makeProgram() == 0) {
        std::fprintf(stderr, "the shaders do not build\n");
        return 1;
    }
    Planes planes;
    glGenTextures(3, planes.textures);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);

    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    long long decoded = 0;
    long long drawn = 0;
    while (!stopAsked.load() && !glfwWindowShouldClose(window) && av_read_frame(input, packet) >= 0) {
        if (packet->stream_index == stream && avcodec_send_packet(decoder, packet) == 0) {
            while (avcodec_receive_frame(decoder, frame) == 0) {
                ++decoded;
                if (frame->format == AV_PIX_FMT_YUV420P || frame->format == AV_PIX_FMT_YUVJ420P) {
                    planes.upload(frame);
                    glClear(GL_COLOR_BUFFER_BIT);
                    drawQuad();
                    glfwSwapBuffers(window);
                    if (drawn++ == 0) {
                        std::printf("bare live loop window %lu\n", glfwGetX11Window(window));
                        std::fflush(stdout);
                    }
                }
                av_frame_unref(frame);
            }
        }
        av_packet_unref(packet);
        glfwPollEvents();
    }
    std::printf("decoded %lld drawn %lld\n", decoded, drawn);
    std::fflush(stdout);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&decoder);
    avformat_close_input(&input);
    glfwDestroyWindow(window);
    glfwTerminate();
    return 0;
}
