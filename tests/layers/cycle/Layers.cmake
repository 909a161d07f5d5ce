qx_layer(base base USES top)
qx_layer(top top USES base)
