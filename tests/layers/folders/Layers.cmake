# Every include keeps to the rows, yet pack/ holds the rows below and above mid/.
qx_layer(low pack/low)
qx_layer(mid mid USES low)
qx_layer(high pack/high USES mid)
qx_layer(bench bench PROGRAMS USES high)
