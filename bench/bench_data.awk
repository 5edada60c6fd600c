# Makes the data of scripts/bench, the same every time (fixed seed).
#
#   awk -v mode=shuffle -v files=N -v tagdir=D [-v fortunedir=F] -f bench_data.awk
#       N tagfiles D/t00001.tag.. of 100 taglines (CR LF), and when F is
#       given the same taglines as fortune source files F/t00001.. ("%" lines)
#   awk -v mode=tagfile -v lines=N [-v set=utf8|cp437] -f bench_data.awk
#       N taglines, CR LF; with a set, some words have umlauts and accents,
#       in that set's bytes: the same text in either set, line for line
#   awk -v mode=message -v bytes=N [-v eol=lf] -f bench_data.awk
#       message text of lines of 60 to 80 bytes (line end included), at
#       least N bytes, no tagline; CR LF line ends, or LF with eol=lf
#
# A tagline is words of a fixed list up to a length of 30 to 68 characters,
# so every one fits kelmo's 70-character slot whole and none ends in one of
# the characters that would earn it a closing full stop.
BEGIN {
  srand(6)
  nwords = split("the a cat dog never trust smiling old modem byte reboot coffee " \
                 "tagline message reader offline mail news quietly always tomorrow " \
                 "keyboard screen buffer floppy disk error again why because my your " \
                 "program crashed works fine only on Tuesday bug feature manual read " \
                 "nobody everybody says knows forgot backup tape upload download", word, " ")
  if (set != "") {
    # One ASCII stand-in a character, so that the cut to 68 counts characters:
    # { ü, } ß, | ä, ~ ö, ^ é, ` ï.
    nwords += split("Gr{}e K|se sch~n caf^ na`ve M{ller gr~}er Dr|ngler d^j|", accented, " ")
    for (i = 1; i <= length(accented); i++) word[nwords - length(accented) + i] = accented[i]
  }
  if (mode == "shuffle") Shuffle()
  else if (mode == "tagfile") { for (i = 0; i < lines; i++) printf "%s\r\n", InSet(Tagline()) }
  else if (mode == "message") Message()
  else { print "bench_data.awk: unknown mode " mode > "/dev/stderr"; exit 2 }
}

function Tagline(    target, text, w) {
  target = 30 + int(rand() * 39)
  text = ""
  while (length(text) < target) {
    w = word[1 + int(rand() * nwords)]
    text = text == "" ? toupper(substr(w, 1, 1)) substr(w, 2) : text " " w
  }
  return substr(text, 1, 68)
}

# The stand-ins of a tagline as the characters of `set` (LC_ALL=C: bytes).
function InSet(text) {
  if (set == "utf8") {
    gsub(/\{/, "\303\274", text); gsub(/\}/, "\303\237", text); gsub(/\|/, "\303\244", text)
    gsub(/~/, "\303\266", text); gsub(/\^/, "\303\251", text); gsub(/`/, "\303\257", text)
  } else if (set == "cp437") {
    gsub(/\{/, "\201", text); gsub(/\}/, "\341", text); gsub(/\|/, "\204", text)
    gsub(/~/, "\224", text); gsub(/\^/, "\202", text); gsub(/`/, "\213", text)
  }
  return text
}

function Shuffle(    f, i, name, fortune, line) {
  for (f = 1; f <= files; f++) {
    name = sprintf("%s/t%05d.tag", tagdir, f)
    fortune = sprintf("%s/t%05d", fortunedir, f)
    for (i = 0; i < 100; i++) {
      line = Tagline()
      printf "%s\r\n", line > name
      if (fortunedir != "") printf "%s\n%%\n", line > fortune
    }
    close(name)
    if (fortunedir != "") close(fortune)
  }
}

function Message(    written, line, w, line_end) {
  line_end = eol == "lf" ? "\n" : "\r\n"
  written = 0
  while (written < bytes) {
    line = ""
    target = 58 + int(rand() * 21)
    while (length(line) < target) {
      w = word[1 + int(rand() * nwords)]
      line = line == "" ? w : line " " w
    }
    line = substr(line, 1, target)
    printf "%s%s", line, line_end
    written += length(line) + length(line_end)
  }
}
