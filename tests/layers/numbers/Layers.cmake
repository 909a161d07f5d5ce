qx_layer(base base)
qx_layer(tool tools/tool PROGRAMS USES base)
qx_layer(bench bench PROGRAMS USES base)
