#!/usr/bin/env python3
"""Sonvale side by side with Audacious and cmus, on the same machine and the same data.

Installs what is missing from Debian (Audacious, cmus, PulseAudio, xdotool, Xvfb, ffmpeg for the
test song), makes the data once in the work folder (tiny tagged MP3s hard-linked into 15 folders
of 10000, a saved Audacious playlist set made by Audacious itself, Sonvale databases of the same
songs, a 5-minute MP3), starts its own X server, D-Bus session and PulseAudio daemon with one null
sink, and measures, interleaved and paired (the programs take turns within each round, in an
order that alternates), the medians over the rounds:

  - start-up with 10000/50000/150000 saved songs: to the window, and to idle (no CPU tick for
    IDLE_QUIET seconds), from /proc ticks and xdotool, and the CPU time of all its threads until
    idle; with the most songs also held to two cores and to one (taskset -c, --cores);
  - resident memory at idle, and bytes per song (RSS with the songs - RSS empty) / songs, for
    those songs and for a realistic data set beside them (--no-realistic leaves it out): 150000
    songs in about 13000 album folders, a quarter of them Chinese, titles distinct within an
    album, paths of 40 to 140 bytes, every file tagged with its own texts;
  - playback CPU (one core = 100 %) of a 44.1 kHz MP3 through the null sink, with the wake-ups a
    second of each thread beside it: Sonvale with the spectrum off and on, Audacious, cmus; and
    the same song with a timed .lrc beside it: Sonvale showing its lyrics (karaoke off) with the
    spectrum off and on, against cmus (no lyrics) and Audacious with its lyrics plug-in reading
    the .lrc (the plug-in is Qt's only, so that Audacious runs its Qt interface, whose info bar
    draws its spectrum);
  - the add of a 10000-file folder (list shown, tags read, CPU) against audtool
    --playlist-addurl, where the player can be told to add from outside;
  - the add of a folder of 200 real-size songs (five minutes each: MP3 at 320 kbps with and
    without the encoder's info frame, VBR MP3, FLAC, Ogg, Opus, M4A) from a cold page cache
    (posix_fadvise DONTNEED before each round): CPU, and the bytes read per song (rchar of
    /proc/PID/io) and from the disk (read_bytes) for each player.

Prints the table with Sonvale's ratio to the best peer (to each peer for playback). Not part of
`make test`: it takes minutes.
"""

import argparse
import json
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

CLK_TCK = os.sysconf("SC_CLK_TCK")
IDLE_QUIET = 0.5
PINNED_CORES = (2, 1)  # the start-ups held to so many cores
PACKAGES = {  # binary -> Debian packages that bring it
    "audacious": ["audacious", "audacious-plugins"],
    "audtool": ["audacious"],
    "cmus": ["cmus"],
    "cmus-remote": ["cmus"],
    "pulseaudio": ["pulseaudio"],
    "pactl": ["pulseaudio-utils"],
    "xdotool": ["xdotool"],
    "Xvfb": ["xvfb"],
    "ffmpeg": ["ffmpeg"],
    "tmux": ["tmux"],
    "dbus-daemon": ["dbus"],
    "taskset": ["util-linux"],
}


def log(*a):
    print(*a, file=sys.stderr, flush=True)


def ensure_packages():
    missing = sorted({p for b, pkgs in PACKAGES.items() if shutil.which(b) is None for p in pkgs})
    if not missing:
        return
    log("installing", " ".join(missing))
    env = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
    subprocess.run(["apt-get", "install", "-y", "--no-install-recommends", *missing], check=True, env=env)


# ------------------------------------------------------------------ processes


def ticks(pid):
    """utime + stime of every thread of pid, in clock ticks; None once it is gone."""
    try:
        with open(f"/proc/{pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return int(fields[11]) + int(fields[12])
    except (OSError, IndexError):
        return None


def thread_ticks(pid):
    """{tid: (thread name, utime + stime, sleeps)} of every thread of pid; a thread's voluntary
    context switches count how often it went to sleep, and so how often it was woken."""
    out = {}
    try:
        tids = os.listdir(f"/proc/{pid}/task")
    except OSError:
        return out
    for tid in tids:
        try:
            with open(f"/proc/{pid}/task/{tid}/stat") as f:
                head, rest = f.read().rsplit(")", 1)
            fields = rest.split()
            sleeps = 0
            with open(f"/proc/{pid}/task/{tid}/status") as f:
                for line in f:
                    if line.startswith("voluntary_ctxt_switches:"):
                        sleeps = int(line.split()[1])
            out[tid] = (head.split("(", 1)[1], int(fields[11]) + int(fields[12]), sleeps)
        except (OSError, IndexError, ValueError):
            pass
    return out


def rss_kb(pid):
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return None


def wait_idle(pid, start, timeout=120):
    """Seconds from start to the last CPU tick before IDLE_QUIET quiet seconds."""
    last = ticks(pid)
    last_change = time.monotonic()
    while time.monotonic() - start < timeout:
        time.sleep(0.02)
        t = ticks(pid)
        if t is None:
            return None
        now = time.monotonic()
        if t != last:
            last, last_change = t, now
        elif now - last_change >= IDLE_QUIET:
            return last_change - start
    return None


def find_window(env, pid, start, timeout=120):
    """Seconds until pid has a mapped window, and its id."""
    while time.monotonic() - start < timeout:
        r = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid)], env=env,
                           capture_output=True, text=True)
        ids = r.stdout.split()
        if ids:
            return time.monotonic() - start, ids[-1]
        if ticks(pid) is None:
            return None, None
        time.sleep(0.005)
    return None, None


def stop(proc, env=None, how=None):
    if proc.poll() is not None:
        return
    if how:
        subprocess.run(how, env=env, capture_output=True, timeout=20)
        try:
            proc.wait(timeout=20)
            return
        except subprocess.TimeoutExpired:
            pass
    proc.send_signal(signal.SIGTERM)
    try:
        proc.wait(timeout=20)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()


def median(xs):
    xs = [x for x in xs if x is not None]
    return statistics.median(xs) if xs else None


# ------------------------------------------------------------------ servers


class Servers:
    """An X server, a D-Bus session and a PulseAudio daemon whose default sink is a null sink."""

    def __init__(self, work):
        self.procs = []
        self.run = os.path.join(work, "run")
        os.makedirs(self.run, mode=0o700, exist_ok=True)
        r, w = os.pipe()
        self.procs.append(subprocess.Popen(["Xvfb", "-displayfd", str(w), "-screen", "0", "1280x1024x24",
                                            "-nolisten", "tcp"], pass_fds=[w], stderr=subprocess.DEVNULL))
        os.close(w)
        display = os.read(r, 64).decode().strip()
        os.close(r)
        self.env = dict(os.environ, DISPLAY=":" + display, XDG_RUNTIME_DIR=self.run,
                        PULSE_RUNTIME_PATH=os.path.join(self.run, "pulse"), QT_QPA_PLATFORM="xcb")
        self.env.pop("WAYLAND_DISPLAY", None)
        bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address"],
                               stdout=subprocess.PIPE, text=True)
        self.procs.append(bus)
        self.env["DBUS_SESSION_BUS_ADDRESS"] = bus.stdout.readline().strip()
        socket = os.path.join(self.run, "pulse", "native")
        self.procs.append(subprocess.Popen(
            ["pulseaudio", "--daemonize=no", "--exit-idle-time=-1", "-n", "--disallow-exit",
             "--load=module-null-sink sink_name=null", f"--load=module-native-protocol-unix socket={socket}",
             "--log-target=stderr"],
            env=self.env, stderr=subprocess.DEVNULL))
        for _ in range(200):
            if os.path.exists(socket):
                break
            time.sleep(0.05)
        self.env["PULSE_SERVER"] = "unix:" + socket
        subprocess.run(["pactl", "set-default-sink", "null"], env=self.env, capture_output=True)
        self.env["SDL_AUDIODRIVER"] = "pulseaudio"

    def close(self):
        for p in reversed(self.procs):
            p.terminate()
            try:
                p.wait(timeout=10)
            except subprocess.TimeoutExpired:
                p.kill()


# ------------------------------------------------------------------ data


ORIGINALS = [  # (artist, album, title): the few files every song is a hard link of
    ("The Quiet Rooms", "Harbour Lights", "Morning Ferry"),
    ("Lin Yu-ting", "城市的雨", "夜車"),
    ("Marta Keller", "Small Hours", "Paper Boats"),
    ("Oskar Brandt", "Northern Line", "Last Train Home"),
]


def make_originals(folder):
    os.makedirs(folder, exist_ok=True)
    out = []
    for i, (artist, album, title) in enumerate(ORIGINALS):
        path = os.path.join(folder, f"original{i}.mp3")
        if not os.path.exists(path):
            subprocess.run(["ffmpeg", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                            f"sine=frequency={300 + 100 * i}:duration=0.2", "-ac", "2", "-ar", "44100",
                            "-b:a", "64k", "-id3v2_version", "3", "-metadata", f"artist={artist}",
                            "-metadata", f"album={album}", "-metadata", f"title={title}",
                            "-metadata", f"track={i + 1}", "-metadata", "date=2004", path], check=True)
        out.append(path)
    return out


REAL_KINDS = [  # five-minute songs as a collection holds them: file name, ffmpeg's codec arguments
    ("cbr-info.mp3", ["-c:a", "libmp3lame", "-b:a", "320k"]),
    ("cbr-plain.mp3", ["-c:a", "libmp3lame", "-b:a", "320k", "-write_xing", "0"]),
    ("vbr-xing.mp3", ["-c:a", "libmp3lame", "-q:a", "0"]),
    ("song.flac", ["-c:a", "flac"]),
    ("song.ogg", ["-c:a", "libvorbis", "-q:a", "6"]),
    ("song.opus", ["-c:a", "libopus", "-b:a", "160k"]),
    ("song.m4a", ["-c:a", "aac", "-b:a", "256k"]),
]
REAL_SONGS = 200


def make_real_songs(work):
    """A folder of REAL_SONGS real-size songs: copies of one song of each kind, in turn (copies, not
    links, so that a cold cache makes each one come from the disk)."""
    originals = os.path.join(work, "real-originals")
    folder = os.path.join(work, "real")
    os.makedirs(originals, exist_ok=True)
    os.makedirs(folder, exist_ok=True)
    wav = os.path.join(originals, "source.wav")
    made = []
    for name, codec in REAL_KINDS:
        path = os.path.join(originals, name)
        if not os.path.exists(path):
            if not os.path.exists(wav):
                subprocess.run(["ffmpeg", "-loglevel", "error", "-y", "-f", "lavfi", "-i", "sine=f=440:d=300",
                                "-f", "lavfi", "-i", "anoisesrc=d=300:a=0.2:c=pink", "-filter_complex",
                                "[0][1]amix=2,aformat=sample_rates=44100:channel_layouts=stereo", "-c:a",
                                "pcm_s16le", wav], check=True)
            subprocess.run(["ffmpeg", "-loglevel", "error", "-y", "-i", wav, "-metadata", "title=Song",
                            "-metadata", "artist=Singer", "-metadata", "album=Album", *codec, path], check=True)
        made.append(path)
    if os.path.exists(wav):
        os.remove(wav)
    files = []
    for i in range(REAL_SONGS):
        original = made[i % len(made)]
        f = os.path.join(folder, f"{i:03d} {os.path.basename(original)}")
        if not os.path.exists(f):
            shutil.copyfile(original, f)
        files.append(f)
    return folder, files


def drop_cache(paths):
    """Asks the kernel to forget the files' cached pages, so that the next read comes from the disk."""
    for path in paths:
        fd = os.open(path, os.O_RDONLY)
        try:
            os.fsync(fd)  # pages not yet written cannot be dropped
            os.posix_fadvise(fd, 0, 0, os.POSIX_FADV_DONTNEED)
        finally:
            os.close(fd)


def io_bytes(pid):
    """(rchar, read_bytes) of a process: what it asked read() for, and what came from the disk."""
    fields = {}
    with open(f"/proc/{pid}/io") as f:
        for line in f:
            key, _, value = line.partition(":")
            fields[key] = int(value)
    return fields.get("rchar", 0), fields.get("read_bytes", 0)


LYRIC_STEP = 2.5  # seconds between the lines of the test song's lyrics


def make_lyrics_song(work, song):
    """The test song once more (a hard link) with a timed .lrc beside it: a line every LYRIC_STEP
    seconds over its five minutes, each in Latin and Chinese script as a collection's are."""
    base = os.path.join(work, "song-lyrics")
    mp3 = base + ".mp3"
    if not os.path.exists(mp3):
        os.link(song, mp3)
    with open(base + ".lrc", "w", encoding="utf-8") as f:
        f.write("[ti:Five Minutes]\n")
        for i in range(int(300 / LYRIC_STEP)):
            t = i * LYRIC_STEP
            f.write(f"[{int(t // 60):02d}:{t % 60:05.2f}]Line {i + 1} of the song 第{i + 1}句歌詞\n")
    return mp3


def make_music(work):
    """15 folders of 10000 distinct file names, hard links of the originals."""
    music = os.path.join(work, "music")
    originals = make_originals(os.path.join(work, "originals"))
    lists = []
    for p in range(15):
        folder = os.path.join(music, f"list{p:02d}")
        os.makedirs(folder, exist_ok=True)
        files = []
        for i in range(10000):
            o = (p * 10000 + i) % len(originals)
            artist, _, title = ORIGINALS[o]
            f = os.path.join(folder, f"{i:05d} - {artist} - {title} {p:02d}{i:05d}.mp3")
            if not os.path.exists(f):
                os.link(originals[o], f)
            files.append((f, o))
        lists.append(files)
    song = os.path.join(work, "song.mp3")
    if not os.path.exists(song):
        subprocess.run(["ffmpeg", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                        "sine=frequency=440:duration=300", "-f", "lavfi", "-i",
                        "anoisesrc=d=300:c=pink:a=0.05", "-filter_complex", "amix=inputs=2", "-ac", "2",
                        "-ar", "44100", "-b:a", "192k", "-metadata", "title=Five Minutes", song], check=True)
    return originals, lists, song


WORDS = ["love", "night", "river", "heart", "golden", "city", "dream", "blue", "fire", "shadow", "rain",
         "summer", "light", "wild", "silver", "road", "home", "stone", "glass", "winter", "ocean", "sun",
         "moon", "electric", "garden", "broken", "little", "morning", "forever", "angel", "black", "horizon",
         "storm", "velvet", "paper", "echo", "last", "northern", "lonely", "sweet"]
HAN_WORDS = ["夜空", "月光", "青春", "微笑", "愛情", "城市", "雨天", "思念", "永遠", "離開", "天空", "回憶", "星星",
             "海洋", "花開", "時間", "溫柔", "寂寞", "晴天", "故事", "夢想", "眼淚", "擁抱", "風景", "遠方", "季節",
             "心跳", "黑夜", "陽光", "告白", "再見", "旅行"]
SURNAMES, GIVEN_NAMES = "周林陳王張李劉黃蔡楊吳許鄭謝郭洪曾蕭", "杰倫俊傑依嘉欣宇華明德志偉婷雅慧玲芳怡君豪翔"
GENRES = ["Rock", "Pop", "Jazz", "Electronic", "Hip-Hop", "Classical", "Folk", "Metal", "Blues", "Soul"]
REALISTIC_SONGS = 150000
REALISTIC = "realistic"  # the data set's key beside the song counts


def full_title(artist, album, year, track, title):
    """The one-line description as the player makes it from the tags."""
    join = lambda left, sep, right: right if not left else left if not right else left + sep + right
    head = join(artist, " - ", join(album, " ", f"({year})" if year else ""))
    return join(head, " " if year else " - ", join(track, ".", title))


def cut_utf8(text, size):
    out = b""
    for ch in text:
        if len(out) + len(ch.encode()) > size:
            break
        out += ch.encode()
    return out.decode()


def id3v2(frames):
    """An ID3v2.3 tag of text frames, each in UTF-16 with a byte-order mark."""
    body = b""
    for fid, text in frames:
        data = b"\x01" + "\ufeff".encode("utf-16-le") + text.encode("utf-16-le")
        body += fid.encode() + len(data).to_bytes(4, "big") + b"\0\0" + data
    size = len(body)
    syncsafe = bytes([(size >> 21) & 0x7F, (size >> 14) & 0x7F, (size >> 7) & 0x7F, size & 0x7F])
    return b"ID3\x03\x00\x00" + syncsafe + body


def make_realistic_music(work, original):
    """A collection shaped like a listener's, beside the data above: 15 folders of 10000 songs in
    about 13000 album folders of 6 to 17 songs, a quarter of the artists with Chinese names (their
    albums and titles too), titles distinct within an album, paths of 40 to 140 bytes. Each file
    is its own tags before the sound of `original` (a tiny MP3), so that every player reads the
    same distinct texts. Gives the songs as lists of (path, tags)."""
    import random
    rng = random.Random(2027)
    root = os.path.join(work, "realistic")
    marker = os.path.join(root, ".made")
    with open(original, "rb") as f:
        sound = f.read()
    if sound.startswith(b"ID3"):  # the original's own tag goes
        sound = sound[10 + ((sound[6] << 21) | (sound[7] << 14) | (sound[8] << 7) | sound[9]):]
    words = lambda least, most: " ".join(
        (w.capitalize() if i == 0 or rng.random() < 0.3 else w)
        for i, w in enumerate(rng.choice(WORDS) for _ in range(rng.randint(least, most))))
    han = lambda least, most: "".join(rng.choice(HAN_WORDS) for _ in range(rng.randint(least, most)))
    lists, songs, album_no, artist, chinese = [], [], 0, "", False
    while len(lists) < 15:
        if album_no % 3 == 0:
            chinese = rng.random() < 0.25
            artist = (rng.choice(SURNAMES) + "".join(rng.choice(GIVEN_NAMES) for _ in range(rng.randint(1, 2)))
                      if chinese else words(1, 3))
        album = han(1, 3) if chinese else words(1, 4)
        year, genre = str(1960 + rng.randrange(64)), rng.choice(GENRES)
        folder = os.path.join(root, f"list{len(lists):02d}", cut_utf8(artist, 30), f"{year} {cut_utf8(album, 40)}")
        titles = set()
        for s in range(rng.randint(6, 17)):
            title = han(1, 4) if chinese else words(1, 6)
            while title in titles:
                title = han(1, 4) if chinese else words(1, 6)
            titles.add(title)
            track = f"{s + 1:02d}"
            head = os.path.join(folder, track + " ")
            name = head + cut_utf8(title, max(4, 140 - len(head.encode()) - 4)) + ".mp3"
            tags = {"Title": title, "Artist": artist, "Album": album, "Year": year, "Track": track,
                    "Genre": genre}
            songs.append((name, tags))
            if len(songs) == 10000:
                lists.append(songs)
                songs = []
                if len(lists) == 15:
                    break
        album_no += 1
    if not os.path.exists(marker):
        for files in lists:
            for name, tags in files:
                os.makedirs(os.path.dirname(name), exist_ok=True)
                with open(name, "wb") as f:
                    f.write(id3v2([("TIT2", tags["Title"]), ("TPE1", tags["Artist"]), ("TALB", tags["Album"]),
                                   ("TYER", tags["Year"]), ("TRCK", tags["Track"]), ("TCON", tags["Genre"])]))
                    f.write(sound)
        open(marker, "w").close()
    log(f"realistic data: {album_no} albums, paths of {min(len(n.encode()) for l in lists for n, _ in l)} to "
        f"{max(len(n.encode()) for l in lists for n, _ in l)} bytes")
    return lists


def realistic_doc(lists):
    """The realistic songs as the player keeps them once every row was read."""
    playlists = []
    for p, files in enumerate(lists):
        items = []
        for name, t in files:
            item = dict(t, File=name, FileType="MP3", Tag=True, Channel=2, Samples=44100, BitRate=64,
                        FullTitle=full_title(t["Artist"], t["Album"], t["Year"], t["Track"], t["Title"]))
            item["FileSize"] = os.path.getsize(name)
            items.append(item)
        playlists.append({"title": f"List {p + 1}", "playing": -1, "items": items})
    return {"active": 0, "playlists": playlists}


def sonvale_folder(work, build, cli, name, songs_doc, settings):
    """A portable copy of the player: its executable, the plug-ins, Setting.ini, Database.db."""
    folder = os.path.join(work, "sonvale-" + name)
    if os.path.exists(folder):
        shutil.rmtree(folder)
    os.makedirs(folder)
    exe = os.path.join(folder, "sonvale")
    try:
        os.link(os.path.join(build, "sonvale"), exe)
    except OSError:
        shutil.copy2(os.path.join(build, "sonvale"), exe)
    os.symlink(os.path.join(build, "Plugin"), os.path.join(folder, "Plugin"))
    with open(os.path.join(folder, "Setting.ini"), "w") as f:
        f.write("[Setting]\n" + "".join(f"{k}={v}\n" for k, v in settings.items()))
        f.write("[Windows]\nLeft=1500\nTop=1500\nWidth=9000\nHeight=7500\n")
    doc = os.path.join(folder, "db.json")
    with open(doc, "w") as f:
        json.dump(songs_doc, f, ensure_ascii=False)
    subprocess.run([os.path.join(cli, "sonvale-cli"), "db", "write", doc, os.path.join(folder, "Database.db")],
                   check=True, capture_output=True)
    os.remove(doc)
    return folder


def sonvale_doc(build, originals, lists, count):
    """The playlists as the player keeps them once every row was read: tags from the originals."""
    r = subprocess.run([os.path.join(build, "sonvale-cli"), "tags", *originals], capture_output=True, text=True,
                       check=True)
    read = json.loads(r.stdout)
    read = read["items"] if "items" in read else [read]
    playlists = []
    for p in range(count // 10000 if count >= 10000 else (1 if count else 0)):
        items = []
        for f, o in lists[p][: min(count, 10000)]:
            item = {k: v for k, v in read[o].items() if k not in ("details", "length", "replaygain")}
            item["File"] = f
            items.append(item)
        playlists.append({"title": f"List {p + 1}", "playing": -1, "items": items})
    return {"active": 0, "playlists": playlists}


def audacious_home(work, env, lists, count, name=None):
    """A saved playlist set of `count` songs, made by Audacious itself."""
    home = os.path.join(work, f"audacious-{name or count}")
    marker = os.path.join(home, ".made")
    if os.path.exists(marker):
        return home
    shutil.rmtree(home, ignore_errors=True)
    os.makedirs(home)
    e = dict(env, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
             XDG_DATA_HOME=os.path.join(home, ".local/share"), XDG_CACHE_HOME=os.path.join(home, ".cache"))
    proc = subprocess.Popen(["audacious"], env=e, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    aud = lambda *a: subprocess.run(["audtool", *a], env=e, capture_output=True, text=True, timeout=60)
    start = time.monotonic()
    while aud("--version").returncode != 0 and time.monotonic() - start < 60:
        time.sleep(0.2)
    for p in range(count // 10000 if count >= 10000 else (1 if count else 0)):
        if p > 0:
            aud("--new-playlist")
        aud("--set-current-playlist-name", f"List {p + 1}")
        folder = os.path.commonpath([os.path.dirname(f) for f, _ in lists[p]])
        aud("--playlist-addurl", folder)
        want = min(count, 10000)
        while int(aud("--playlist-length").stdout.strip() or 0) < want:
            time.sleep(0.2)
    wait_idle(proc.pid, time.monotonic())
    aud("--set-current-playlist", "1")
    stop(proc, e, ["audtool", "--shutdown"])
    open(marker, "w").close()
    return home


# ------------------------------------------------------------------ measurements


class Peers:
    def __init__(self, args):
        self.args = args
        self.work = args.work
        self.build = os.path.abspath(args.build)
        self.cli = os.path.abspath(args.cli or args.build)
        self.cores = args.cores.split(",")
        self.servers = Servers(self.work)
        self.env = self.servers.env
        try:
            self.make_data(args)
        except BaseException:
            self.servers.close()  # a failed setup leaves no server behind
            raise

    def make_data(self, args):
        log("making the data in", self.work)
        self.originals, self.lists, self.song = make_music(self.work)
        self.lyrics_song = make_lyrics_song(self.work, self.song)
        self.sizes = [0] + args.sizes
        self.sonvale = {}
        for n in self.sizes:
            doc = sonvale_doc(self.cli, self.originals, self.lists, n)
            self.sonvale[n] = sonvale_folder(self.work, self.build, self.cli, str(n), doc, {"Vis": 0})
        self.audacious = {n: audacious_home(self.work, self.env, self.lists, n) for n in self.sizes}
        if args.realistic:
            lists = make_realistic_music(self.work, self.originals[0])
            self.sonvale[REALISTIC] = sonvale_folder(self.work, self.build, self.cli, REALISTIC,
                                                     realistic_doc(lists), {"Vis": 0})
            self.audacious[REALISTIC] = audacious_home(self.work, self.env, lists, REALISTIC_SONGS, REALISTIC)
        self.real_folder, self.real_files = make_real_songs(self.work)

    def audacious_env(self, home):
        return dict(self.env, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
                    XDG_DATA_HOME=os.path.join(home, ".local/share"), XDG_CACHE_HOME=os.path.join(home, ".cache"))

    def pinned(self, cores):
        """The command's head that holds a program to its first `cores` cores of --cores."""
        return ["taskset", "-c", ",".join(self.cores[:cores])] if cores else []

    # one start: (to window, to idle, RSS kB at idle, CPU s of all threads until idle)
    def start_sonvale(self, n, cores=None):
        folder = self.sonvale[n]
        env = dict(self.env, HOME=folder)
        t0 = time.monotonic()
        proc = subprocess.Popen([*self.pinned(cores), os.path.join(folder, "sonvale")], env=env, cwd=folder,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        shown, _ = find_window(env, proc.pid, t0)
        idle = wait_idle(proc.pid, t0)
        rss, cpu = rss_kb(proc.pid), ticks(proc.pid)
        stop(proc)
        return shown, idle, rss, cpu / CLK_TCK if cpu is not None else None

    def start_audacious(self, n, cores=None):
        home = self.audacious[n]
        env = self.audacious_env(home)
        t0 = time.monotonic()
        proc = subprocess.Popen([*self.pinned(cores), "audacious"], env=env, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL)
        shown, _ = find_window(env, proc.pid, t0)
        idle = wait_idle(proc.pid, t0)
        rss, cpu = rss_kb(proc.pid), ticks(proc.pid)
        stop(proc, env, ["audtool", "--shutdown"])
        return shown, idle, rss, cpu / CLK_TCK if cpu is not None else None

    def startups(self):
        """Keyed (player, songs) for a start on every core, (player, songs, cores) for one held to
        `cores` of them (the most songs only)."""
        res = {}
        top = max(self.args.sizes, default=0)
        sets = [(n, None) for n in self.sizes + ([REALISTIC] if self.args.realistic else [])]
        sets += [(top, c) for c in PINNED_CORES if top]
        for r in range(self.args.reps):
            for i, (n, cores) in enumerate(sets):
                order = [("sonvale", self.start_sonvale), ("audacious", self.start_audacious)]
                if (r + i) % 2:
                    order.reverse()
                for name, fn in order:
                    key = (name, n) if cores is None else (name, n, cores)
                    res.setdefault(key, []).append(fn(n, cores))
                    log(f"start {name} {n}{f' on {cores} of the cores' if cores else ''}: {res[key][-1]}")
        return res

    # playback: (CPU % of one core over the measured seconds, {thread name: wake-ups a second})
    def cpu_over(self, pid):
        time.sleep(self.args.settle)
        streams = subprocess.run(["pactl", "list", "short", "sink-inputs"], env=self.env, capture_output=True,
                                 text=True).stdout.strip()
        if not streams:
            log("  no stream reaches the null sink: not counted")
            return None
        a, t0, ta = ticks(pid), time.monotonic(), thread_ticks(pid)
        time.sleep(self.args.play_seconds)
        b, t1, tb = ticks(pid), time.monotonic(), thread_ticks(pid)
        if a is None or b is None:
            return None
        # Where the time went, by thread name (the window thread carries the program's name).
        spent, woken = {}, {}
        for tid, (name, n, sleeps) in tb.items():
            before = ta.get(tid, (name, 0, 0))
            spent[name] = spent.get(name, 0) + n - before[1]
            woken[name] = woken.get(name, 0) + sleeps - before[2]
        log("  ticks by thread:", ", ".join(f"{k} {v}" for k, v in sorted(spent.items(), key=lambda kv: -kv[1]) if v))
        wakes = {k: v / (t1 - t0) for k, v in woken.items() if v}
        log("  wake-ups a second by thread:",
            ", ".join(f"{k} {v:.1f}" for k, v in sorted(wakes.items(), key=lambda kv: -kv[1])))
        return 100.0 * (b - a) / CLK_TCK / (t1 - t0), wakes

    def play_sonvale(self, vis, lyrics=False):
        # With lyrics the song is the one with the .lrc beside it: the song area shows its lines
        # in place of the title and cover, scrolling with the song, karaoke off as it starts.
        name = f"play-vis{vis}" + ("-lyrics" if lyrics else "")
        if name not in self.sonvale:
            song = self.lyrics_song if lyrics else self.song
            doc = {"active": 0, "playlists": [{"title": "Play", "playing": -1, "items": [{"File": song}]}]}
            self.sonvale[name] = sonvale_folder(self.work, self.build, self.cli, name, doc,
                                                {"Vis": vis, "LoopIndex": 3, "KaraOK": 0})
        folder = self.sonvale[name]
        env = dict(self.env, HOME=folder)
        with open(os.path.join(folder, "player.log"), "ab") as said:
            proc = subprocess.Popen([os.path.join(folder, "sonvale")], env=env, cwd=folder,
                                    stdout=said, stderr=said)
        _, win = find_window(env, proc.pid, time.monotonic())
        if win is None:
            stop(proc)
            log(f"  sonvale showed no window (exit status {proc.returncode}; see {folder}/player.log)")
            return None
        wait_idle(proc.pid, time.monotonic())
        # A double click on the first row plays it; the window title then names the song.
        playing = False
        for _ in range(5):
            subprocess.run(["xdotool", "mousemove", "--window", win, "60", "250", "click", "--repeat", "2",
                            "--delay", "60", "1"], env=env, capture_output=True)
            time.sleep(0.5)
            title = subprocess.run(["xdotool", "getwindowname", win], env=env, capture_output=True, text=True)
            if title.stdout.strip() not in ("", "Sonvale"):
                playing = True
                break
        cpu = self.cpu_over(proc.pid) if playing else None
        stop(proc)
        return cpu

    def play_audacious(self, lyrics=False):
        # Audacious's lyrics plug-in exists for its Qt interface only: with lyrics it runs that
        # one (-Q), the plug-in on and told to read the .lrc beside the song.
        home = os.path.join(self.work, "audacious-play" + ("-lyrics" if lyrics else ""))
        os.makedirs(os.path.join(home, ".config", "audacious"), exist_ok=True)
        config = os.path.join(home, ".config", "audacious", "config")
        if lyrics and not os.path.exists(config):
            with open(config, "w") as f:
                f.write("[lyricwiki]\nenable-file-provider=TRUE\n")
        env = self.audacious_env(home)
        proc = subprocess.Popen(["audacious", *(["-Q"] if lyrics else [])], env=env, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL)
        find_window(env, proc.pid, time.monotonic())
        aud = lambda *a: subprocess.run(["audtool", *a], env=env, capture_output=True, text=True, timeout=30)
        if lyrics:
            aud("--plugin-enable", "lyricwiki-qt", "on")
            if aud("--plugin-is-enabled", "lyricwiki-qt").returncode != 0:
                log("  Audacious's lyrics plug-in would not start: not counted")
                stop(proc, env, ["audtool", "--shutdown"])
                return None
        aud("--playlist-clear")
        aud("--playlist-addurl", self.lyrics_song if lyrics else self.song)
        aud("--playlist-jump", "1")
        aud("--playback-play")
        cpu = self.cpu_over(proc.pid) if aud("--playback-playing").returncode == 0 else None
        stop(proc, env, ["audtool", "--shutdown"])
        return cpu

    def play_cmus(self):
        home = os.path.join(self.work, "cmus-home")
        os.makedirs(os.path.join(home, ".config", "cmus"), exist_ok=True)
        env = dict(self.env, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"), TERM="xterm")
        # One session and one cmus of this run's own: two runs side by side must not stop each
        # other's cmus or talk to it.
        session = f"sonvale-peers-cmus-{os.getpid()}"
        subprocess.run(["tmux", "kill-session", "-t", session], env=env, capture_output=True)
        subprocess.run(["tmux", "new-session", "-d", "-s", session, "-x", "120", "-y", "40", "exec cmus"],
                       env=env, check=True)
        pane = subprocess.run(["tmux", "list-panes", "-t", session, "-F", "#{pane_pid}"], env=env,
                              capture_output=True, text=True).stdout.split()
        pid = int(pane[0]) if pane else None
        def remote(*a):
            # cmus-remote can wait for ever on a socket that a cmus just starting has not opened yet.
            try:
                return subprocess.run(["cmus-remote", *a], env=env, capture_output=True, text=True, timeout=10)
            except subprocess.TimeoutExpired:
                return subprocess.CompletedProcess(a, 1, "", "")
        deadline = time.monotonic() + 20
        while time.monotonic() < deadline:
            if remote("-Q").returncode == 0:
                break
            time.sleep(0.1)
        remote("-C", "set output_plugin=pulse")
        remote("-f", self.song)
        status = remote("-Q").stdout
        cpu = self.cpu_over(pid) if pid and "status playing" in status else None
        remote("-C", "quit -i")
        subprocess.run(["tmux", "kill-session", "-t", session], env=env, capture_output=True)
        # The next round's cmus would find this one's socket still taken and not start.
        gone = time.monotonic() + 10
        while pid and ticks(pid) is not None and time.monotonic() < gone:
            time.sleep(0.05)
        return cpu

    def playback(self):
        res = {}
        players = [("sonvale-vis-off", lambda: self.play_sonvale(0)), ("sonvale-vis-on", lambda: self.play_sonvale(1)),
                   ("sonvale-lyrics", lambda: self.play_sonvale(0, True)),
                   ("sonvale-vis-lyrics", lambda: self.play_sonvale(1, True)),
                   ("audacious", self.play_audacious), ("audacious-lyrics", lambda: self.play_audacious(True)),
                   ("cmus", self.play_cmus)]
        for r in range(self.args.reps):
            order = players if r % 2 == 0 else list(reversed(players))
            for name, fn in order:
                res.setdefault(name, []).append(fn())
                log(f"play {name}: {res[name][-1][0] if res[name][-1] else None}")
        return res

    # one add: (list shown, all tags read, CPU s, bytes read per song, bytes from the disk per song)
    def add_audacious(self, folder, count):
        home = os.path.join(self.work, "audacious-add")
        shutil.rmtree(home, ignore_errors=True)
        os.makedirs(home)
        env = self.audacious_env(home)
        proc = subprocess.Popen(["audacious"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        find_window(env, proc.pid, time.monotonic())
        wait_idle(proc.pid, time.monotonic())
        aud = lambda *a: subprocess.run(["audtool", *a], env=env, capture_output=True, text=True, timeout=30)
        c0, t0, io0 = ticks(proc.pid), time.monotonic(), io_bytes(proc.pid)
        aud("--playlist-addurl", folder)
        shown = None
        while time.monotonic() - t0 < 120:
            if int(aud("--playlist-length").stdout.strip() or 0) >= count:
                shown = time.monotonic() - t0
                break
            time.sleep(0.005)
        done = wait_idle(proc.pid, t0)
        cpu = (ticks(proc.pid) - c0) / CLK_TCK
        io1 = io_bytes(proc.pid)
        stop(proc, env, ["audtool", "--shutdown"])
        return shown, done, cpu, (io1[0] - io0[0]) / count, (io1[1] - io0[1]) / count

    def add_sonvale(self, folder, count):
        # Only a player that hands the paths of a second start to the running one can be told to
        # add from outside (--sonvale-adds-paths); without that there is no add to time here.
        if not self.args.sonvale_adds_paths:
            return None
        name = "add"
        doc = {"active": 0, "playlists": [{"title": "Add", "playing": -1, "items": []}]}
        base = sonvale_folder(self.work, self.build, self.cli, name, doc, {"Vis": 0})
        env = dict(self.env, HOME=base)
        proc = subprocess.Popen([os.path.join(base, "sonvale")], env=env, cwd=base, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL)
        find_window(env, proc.pid, time.monotonic())
        wait_idle(proc.pid, time.monotonic())
        c0, t0, io0 = ticks(proc.pid), time.monotonic(), io_bytes(proc.pid)
        subprocess.run([os.path.join(base, "sonvale"), folder], env=env, cwd=base, capture_output=True, timeout=60)
        done = wait_idle(proc.pid, t0)
        cpu = (ticks(proc.pid) - c0) / CLK_TCK
        io1 = io_bytes(proc.pid)
        stop(proc)
        return None, done, cpu, (io1[0] - io0[0]) / count, (io1[1] - io0[1]) / count

    def adds(self):
        folders = {"small": (os.path.dirname(self.lists[14][0][0]), 10000, []),
                   "real": (self.real_folder, REAL_SONGS, self.real_files)}
        res = {}
        for r in range(self.args.reps):
            order = [("sonvale", self.add_sonvale), ("audacious", self.add_audacious)]
            if r % 2:
                order.reverse()
            for kind, (folder, count, files) in folders.items():
                for name, fn in order:
                    drop_cache(files)
                    res.setdefault((name, kind), []).append(fn(folder, count))
                    log(f"add {kind} {name}: {res[(name, kind)][-1]}")
        return res

    def close(self):
        self.servers.close()


# ------------------------------------------------------------------ report


def fmt(v, unit):
    if v is None:
        return "n/a"
    if unit == "s":
        return f"{v:.2f} s"
    if unit == "%":
        return f"{v:.2f} %"
    if unit == "MB":
        return f"{v / 1024:.1f} MB"
    if unit == "B":
        return f"{v:.0f} B"
    if unit == "KB":
        return f"{v / 1024:.1f} KB"
    return str(v)


def wake_ups(runs, most=4):
    """The median wake-ups a second of the threads that woke most over the runs, as a text."""
    runs = [r[1] for r in runs if r]
    names = {k for r in runs for k in r}
    each = {k: statistics.median([r.get(k, 0.0) for r in runs]) for k in names}
    top = sorted(each.items(), key=lambda kv: -kv[1])[:most]
    return ", ".join(f"{k} {v:.0f}" for k, v in top if v >= 0.5) or "none"


def report(label, starts, plays, adds, sizes):
    rows = []

    def row(figure, ours, peers, unit, wakes=""):
        best = min(((v, n) for n, v in peers if v is not None), default=(None, None))
        ratio = f"{ours / best[0]:.2f}" if ours is not None and best[0] else "n/a"
        rows.append((figure, fmt(ours, unit), f"{best[1]} {fmt(best[0], unit)}" if best[1] else "n/a", ratio, wakes))

    def play_row(figure, ours, peers):
        """Sonvale's playback against each peer in turn, with every player's wake-ups."""
        cpu = lambda runs: median([r[0] for r in runs if r])
        s = cpu(plays.get(ours, []))
        named = [(n, cpu(plays.get(key, []))) for n, key in peers]
        shown = ", ".join(f"{n} {fmt(v, '%')}" for n, v in named)
        ratios = ", ".join(f"{s / v:.2f} ({n})" if s is not None and v else f"n/a ({n})" for n, v in named)
        wakes = "; ".join(f"{n}: {wake_ups(plays.get(key, []))}" for n, key in [("Sonvale", ours), *peers])
        rows.append((figure, fmt(s, "%"), shown, ratios, wakes))

    for n in sizes:
        if n == 0 or n == REALISTIC:
            continue
        for i, what in ((0, "to the window"), (1, "to idle")):
            s = median([r[i] for r in starts[("sonvale", n)]])
            a = median([r[i] for r in starts[("audacious", n)]])
            row(f"start-up with {n} songs, {what}", s, [("Audacious", a)], "s")
    top = max(sizes, default=0)
    for cores in (None, *PINNED_CORES):
        key = lambda name: (name, top) if cores is None else (name, top, cores)
        if not top or key("sonvale") not in starts:
            continue
        where = "on every core" if cores is None else f"on {cores} core{'s' if cores > 1 else ''}"
        for i, what in (((0, "to the window"), (1, "to idle")) if cores else ()) + ((3, "CPU of all threads"),):
            s = median([r[i] for r in starts[key("sonvale")]])
            a = median([r[i] for r in starts[key("audacious")]])
            row(f"start-up with {top} songs {where}, {what}", s, [("Audacious", a)], "s")
    if top:
        s_rss = median([r[2] for r in starts[("sonvale", top)]])
        a_rss = median([r[2] for r in starts[("audacious", top)]])
        s0 = median([r[2] for r in starts[("sonvale", 0)]])
        a0 = median([r[2] for r in starts[("audacious", 0)]])
        per = lambda big, empty: (big - empty) * 1024 / top if big is not None and empty is not None else None
        row(f"memory per song at {top} songs", per(s_rss, s0), [("Audacious", per(a_rss, a0))], "B")
        row(f"resident memory with {top} songs", s_rss, [("Audacious", a_rss)], "MB")
        row("resident memory, empty", s0, [("Audacious", a0)], "MB")
    if ("sonvale", REALISTIC) in starts and ("sonvale", 0) in starts:
        s_rss = median([r[2] for r in starts[("sonvale", REALISTIC)]])
        a_rss = median([r[2] for r in starts[("audacious", REALISTIC)]])
        s0 = median([r[2] for r in starts[("sonvale", 0)]])
        a0 = median([r[2] for r in starts[("audacious", 0)]])
        per = lambda big, empty: (big - empty) * 1024 / REALISTIC_SONGS
        row(f"memory per song, {REALISTIC_SONGS} songs of realistic data", per(s_rss, s0),
            [("Audacious", per(a_rss, a0))], "B")
    if plays:
        plain = [("cmus", "cmus"), ("Audacious", "audacious")]
        lyrics = [("cmus", "cmus"), ("Audacious with lyrics", "audacious-lyrics")]
        play_row("playing a 44.1 kHz MP3, spectrum off", "sonvale-vis-off", plain)
        play_row("playing a 44.1 kHz MP3, spectrum on", "sonvale-vis-on", plain)
        play_row("playing a 44.1 kHz MP3, lyrics shown", "sonvale-lyrics", lyrics)
        play_row("playing a 44.1 kHz MP3, spectrum and lyrics", "sonvale-vis-lyrics", lyrics)
    if adds:
        for i, what in ((0, "list shown"), (1, "all tags read"), (2, "CPU")):
            s = median([r[i] for r in adds.get(("sonvale", "small"), []) if r])
            a = median([r[i] for r in adds.get(("audacious", "small"), []) if r])
            row(f"add of a 10000-file folder, {what}", s, [("Audacious", a)], "s")
        for i, what, unit in ((2, "CPU", "s"), (3, "bytes read per song", "KB"),
                              (4, "bytes from the disk per song", "KB")):
            s = median([r[i] for r in adds.get(("sonvale", "real"), []) if r])
            a = median([r[i] for r in adds.get(("audacious", "real"), []) if r])
            row(f"add of {REAL_SONGS} real-size songs (cold cache), {what}", s, [("Audacious", a)], unit)
    print(f"\n{label}\n")
    print("| figure | Sonvale | peer | ratio | wake-ups a second, by thread |\n|---|---|---|---|---|")
    for r in rows:
        print("| " + " | ".join(r) + " |")


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--build", default="build/bin", help="folder with sonvale and sonvale-cli")
    ap.add_argument("--cli", help="folder with the sonvale-cli that makes the data (default: --build);"
                    " one that reads the tags of several files at once")
    ap.add_argument("--work", default=os.path.join(tempfile.gettempdir(), "sonvale-peers"))
    ap.add_argument("--reps", type=int, default=5, help="rounds (medians over them)")
    ap.add_argument("--sizes", type=int, nargs="+", default=[10000, 50000, 150000])
    ap.add_argument("--realistic", action=argparse.BooleanOptionalAction, default=True,
                    help="start-ups and memory per song with the realistic data set too")
    ap.add_argument("--play-seconds", type=float, default=20)
    ap.add_argument("--settle", type=float, default=3)
    ap.add_argument("--only", nargs="+", choices=["start", "play", "add"], default=["start", "play", "add"])
    ap.add_argument("--label", default="Sonvale and its peers")
    # The player has handed the paths of a second start to the running one since its
    # single-instance start; --no-sonvale-adds-paths leaves Sonvale's adds out for one that does not.
    ap.add_argument("--sonvale-adds-paths", action=argparse.BooleanOptionalAction, default=True,
                    help="the player adds the PATHs of a second start to the running one")
    spare = sorted(os.sched_getaffinity(0))[-2:]
    ap.add_argument("--cores", default=",".join(map(str, spare)),
                    help="the two cores (as taskset -c takes them; default: the last two this run"
                    " may use) that the held start-ups run on; the first alone for one core")
    args = ap.parse_args()
    os.makedirs(args.work, exist_ok=True)
    ensure_packages()
    peers = Peers(args)
    try:
        starts = peers.startups() if "start" in args.only else {}
        plays = peers.playback() if "play" in args.only else {}
        adds = peers.adds() if "add" in args.only else {}
    finally:
        peers.close()
    sizes = peers.sizes if starts else []
    report(args.label, starts, plays, adds, sizes)


if __name__ == "__main__":
    main()
