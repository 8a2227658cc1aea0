# An RTSP server on loopback for the standalone player's tests: serves the
# H.264 video of an MP4 clip at rtsp://127.0.0.1:<port>/clip through
# GStreamer's RTSP server, and says so on standard output once it listens
# ("rtsp server ready on <port>"). Without a port (or with 0) the system
# picks one, so no other process can take it before the server has it.
#
#     /usr/bin/python3 rtsp_server.py <clip.mp4> [port]
import sys

import gi

gi.require_version("Gst", "1.0")
gi.require_version("GstRtspServer", "1.0")
from gi.repository import GLib, Gst, GstRtspServer  # noqa: E402


def main():
    clip = sys.argv[1]
    port = sys.argv[2] if len(sys.argv) > 2 else "0"
    Gst.init(None)
    server = GstRtspServer.RTSPServer()
    server.set_address("127.0.0.1")
    server.set_service(port)
    factory = GstRtspServer.RTSPMediaFactory()
    factory.set_launch(
        "( filesrc location=%s ! qtdemux ! h264parse config-interval=-1 "
        "! rtph264pay name=pay0 pt=96 )" % clip
    )
    factory.set_shared(False)
    server.get_mount_points().add_factory("/clip", factory)
    if server.attach(None) == 0:
        print("rtsp server failed to listen", flush=True)
        return 1
    print("rtsp server ready on %d" % server.get_bound_port(), flush=True)
    GLib.MainLoop().run()
    return 0


if __name__ == "__main__":
    sys.exit(main())
