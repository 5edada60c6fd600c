# The plot of scripts/bench --plot: how kelmo's time grows with the work,
# beside the peer of each case. Called with pick, check and out set:
#   gnuplot -e "pick='p.dat'; check='c.dat'; out='x.png'" bench-scaling.gp
# pick:  number of shuffle files, kelmo's median (s), fortune's median (s)
# check: message size in MiB, kelmo's median (s), wc -l's median (s)
set terminal png size 1100,460 font ",11"
set output out
set multiplot layout 1,2 title "kelmo: median time against the work (log-log)"

set logscale xy
set grid xtics ytics mxtics mytics lc rgb "#dddddd"
set key top left box opaque
set ylabel "median time (ms)"
set format x "%g"
set format y "%g"

set title "Silent pick: Shuffle = yes, 100 taglines per file"
set xlabel "shuffle files matching ShuffleFiles"
set xrange [0.7:15000]
plot pick using 1:($2*1000) with linespoints lw 2 pt 7 lc rgb "#1f77b4" title "kelmo", \
     pick using 1:($3*1000) with linespoints lw 2 pt 5 lc rgb "#d62728" title "fortune <dir>"

set title "Tagged-message check: config + check + strip"
set xlabel "message size (MiB)"
set xrange [0.7:1500]
plot check using 1:($2*1000) with linespoints lw 2 pt 7 lc rgb "#1f77b4" title "kelmo", \
     check using 1:($3*1000) with linespoints lw 2 pt 5 lc rgb "#2ca02c" title "wc -l"

unset multiplot
