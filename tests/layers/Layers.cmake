qx_layer(base base)
# A folder of top's that is a layer of its own, below middle.
qx_layer(inner top/inner USES base)
qx_layer(middle middle USES inner)
qx_layer(top top USES middle)
qx_layer(tool tool PROGRAMS USES base)
qx_layer_tests(middle USES tool)
qx_layer(test_support tests/support PROGRAMS USES top)
