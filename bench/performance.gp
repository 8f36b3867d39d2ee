# Median time per call against the number of records in the list, log-log:
# one panel per query, one line per implementation. tools/bench runs
#   gnuplot -e "data='FOLDER'; output='FILE.png'" bench/performance.gp
# on the plot-N.tsv files the harness writes (a comment naming the query,
# then: records, library, floor, JNA in microseconds).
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
  plot file using (at($1)):2 with linespoints lw 2 pt 7 title "library", \
       file using (at($1)):3 with linespoints lw 2 pt 5 title "floor", \
       file using (at($1)):4 with linespoints lw 2 pt 9 title "JNA"
}
unset multiplot
