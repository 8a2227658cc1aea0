#!/usr/bin/python3
"""An IP camera on loopback for tests: an RTSP server (GStreamer's, through
python3-gi) streaming an H.264 test picture and, unless --no-audio, an AAC
tone, behind Basic authentication.

    /usr/bin/python3 rtsp_camera.py --port 8554 --user cam --password 'p@ss:/x' --path /live

Without --port (or with --port 0) it listens on a port the system picks:
tests start it so (tests/support/RtspCamera.h) and read the port from the
line below, since a port they chose free beforehand may be taken by another
test's connection while the camera starts.

With --clip FILE it serves a Matroska file holding one H.264 stream
instead (made once beforehand, e.g. by gst-launch-1.0's x264enc): the
server only reads, parses and packetises it, at the pace of its times,
and costs little beside a client decoding it. Each client gets the clip
from its start, and SIGUSR1 prints "pictures sent <n>", the pictures all
its clients have been sent so far.

With --stall-after N the camera stalls once N pictures are sent: it sends
nothing more (nor sound) but keeps its connections open and answers them,
printing "stalled" when it does.

Prints "listening on <port>", the port it listens on, once the server is
attached, and ends on SIGTERM or SIGINT.
"""
import argparse
import signal
import sys

import gi

gi.require_version("Gst", "1.0")
gi.require_version("GstRtspServer", "1.0")
from gi.repository import GLib, Gst, GstRtspServer  # noqa: E402


def clip_launch(path):
    """The pipeline serving a clip file's H.264 stream as it stands."""
    location = path.replace("\\", "\\\\").replace('"', '\\"')
    return ('( filesrc location="%s" ! matroskademux ! h264parse ! '
            "rtph264pay name=pay0 pt=96 config-interval=1 )" % location)


def count_pictures(media, sent):
    """Counts the pictures (access units) going into the media's payloader."""
    payloader = media.get_element().get_by_name("pay0")

    def seen(_pad, _info):
        sent[0] += 1
        return Gst.PadProbeReturn.OK

    payloader.get_static_pad("sink").add_probe(Gst.PadProbeType.BUFFER, seen)


def stall_after(media, limit):
    """Drops everything going into the media's payloaders once `limit`
    pictures have gone into the video one."""
    pictures = [0]
    element = media.get_element()

    def video(_pad, _info):
        pictures[0] += 1
        if pictures[0] == limit + 1:
            print("stalled", flush=True)
        return Gst.PadProbeReturn.OK if pictures[0] <= limit else Gst.PadProbeReturn.DROP

    def sound(_pad, _info):
        return Gst.PadProbeReturn.OK if pictures[0] <= limit else Gst.PadProbeReturn.DROP

    element.get_by_name("pay0").get_static_pad("sink").add_probe(Gst.PadProbeType.BUFFER, video)
    sound_payloader = element.get_by_name("pay1")
    if sound_payloader is not None:
        sound_payloader.get_static_pad("sink").add_probe(Gst.PadProbeType.BUFFER, sound)


def say_sent(sent):
    print("pictures sent %d" % sent[0], flush=True)
    return True


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--user", required=True)
    parser.add_argument("--password", required=True)
    parser.add_argument("--path", default="/live")
    parser.add_argument("--no-audio", action="store_true")
    parser.add_argument("--key-interval", type=int, default=25)
    parser.add_argument("--clip")
    parser.add_argument("--stall-after", type=int, default=0)
    args = parser.parse_args()

    Gst.init(None)
    server = GstRtspServer.RTSPServer()
    server.set_address("127.0.0.1")
    server.set_service(str(args.port))

    auth = GstRtspServer.RTSPAuth()
    token = GstRtspServer.RTSPToken()
    token.set_string("media.factory.role", "camera-user")
    auth.add_basic(GstRtspServer.RTSPAuth.make_basic(args.user, args.password), token)
    server.set_auth(auth)

    video = (
        "videotestsrc is-live=true pattern=ball ! video/x-raw,width=320,height=240,framerate=25/1 ! "
        "x264enc tune=zerolatency speed-preset=ultrafast key-int-max=%d ! "
        "rtph264pay name=pay0 pt=96 config-interval=1" % args.key_interval
    )
    audio = (
        " audiotestsrc is-live=true wave=sine ! audio/x-raw,rate=16000,channels=1 ! "
        "audioconvert ! avenc_aac ! aacparse ! rtpmp4gpay name=pay1 pt=97"
    )
    factory = GstRtspServer.RTSPMediaFactory()
    sent = [0]
    if args.clip:
        factory.set_launch(clip_launch(args.clip))
        factory.connect("media-configure", lambda _factory, media: count_pictures(media, sent))
    else:
        # Each client gets a media of its own, as a camera serves each of
        # its sessions: with one media shared by all, a client that left
        # (the hub's relay, its viewer gone) once ended the stream of the
        # one that stayed (the hub's recorder), and new clients were not
        # served for 46 seconds.
        factory.set_launch("( " + video + ("" if args.no_audio else audio) + " )")
    if args.stall_after > 0:
        factory.connect("media-configure", lambda _factory, media: stall_after(media, args.stall_after))
    permissions = GstRtspServer.RTSPPermissions()
    permissions.add_permission_for_role("camera-user", "media.factory.access", True)
    permissions.add_permission_for_role("camera-user", "media.factory.construct", True)
    factory.set_permissions(permissions)
    server.get_mount_points().add_factory(args.path, factory)

    loop = GLib.MainLoop()
    if server.attach(None) == 0:
        print("could not listen on %d" % args.port, flush=True)
        return 1
    for sig in (signal.SIGTERM, signal.SIGINT):
        GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, sig, loop.quit)
    if args.clip:
        GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGUSR1, lambda: say_sent(sent))
    print("listening on %d" % server.get_bound_port(), flush=True)
    loop.run()
    return 0


if __name__ == "__main__":
    sys.exit(main())
