# Median time per call against the number of records in the list, log-log:
# one panel per query, one line per implementation and lane. tools/bench runs
#   gnuplot -e "data='FOLDER'; output='FILE.png'" bench/performance.gp
# on the plot-N.tsv files the report writes (a comment naming the query, then:
# records; the 64-bit library, floor and JNA; the 32-bit library and floor;
# the library and the FFM binding in the JDK 25 VM; in microseconds, NaN
# where not measured).
set terminal pngcairo size 1600,820 font "sans,10"
set output output
panels = int(system(sprintf("ls %s/plot-*.tsv | wc -l", data)))
set multiplot layout 2,(panels + 1) / 2 title \
  "dirbridge: median time per call in µs against records in the list (the empty list drawn at 1)"
set logscale xy
set xrange [0.7:150000]
set xtics ("0" 1, "100" 100, "10 000" 10000, "65 535" 65535)
set format y "10^{%L}"
set grid
set key top left
at(records) = records < 1 ? 1 : records
do for [panel = 1:panels] {
  file = sprintf("%s/plot-%d.tsv", data, panel)
  set title system(sprintf("head -n1 '%s' | cut -c3-", file))
  plot file using (at($1)):2 with linespoints lw 2 pt 7 lc 1 title "library, 64-bit", \
       file using (at($1)):3 with linespoints lw 1 pt 5 lc 2 title "floor, 64-bit", \
       file using (at($1)):4 with linespoints lw 1 pt 9 lc 3 title "JNA, 64-bit", \
       file using (at($1)):5 with linespoints lw 2 pt 6 lc 4 dt 2 title "library, 32-bit", \
       file using (at($1)):6 with linespoints lw 1 pt 4 lc 7 dt 2 title "floor, 32-bit", \
       file using (at($1)):7 with linespoints lw 2 pt 8 lc 6 dt 3 title "library, 64-bit JDK 25", \
       file using (at($1)):8 with linespoints lw 1 pt 12 lc 8 dt 3 title "FFM, 64-bit JDK 25"
}
unset multiplot
