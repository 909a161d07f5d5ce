qx_layer(base base)
qx_layer(middle middle USES base)
# A folder of top's that is a layer of its own: the row right below top, so that top/ and middle/
# keep to one direction.
qx_layer(inner top/inner USES middle)
qx_layer(top top USES inner)
qx_layer(tool tool PROGRAMS USES base)
qx_layer_tests(middle USES tool)
qx_layer(test_support tests/support PROGRAMS USES top)
