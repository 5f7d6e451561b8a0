// IncludeProbe.cpp: a single include, compiled as if it were a source of one
// layer (tests/layers/LayerProbes.cmake names the layer and the header).
#include PROBE_HEADER
