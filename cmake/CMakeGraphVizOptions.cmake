# What scripts/layer-graph draws: our own libraries and programs, without the
# outside libraries, the tests, the probes and the build-time generators.
set(GRAPHVIZ_GRAPH_NAME "raftline_layers")
set(GRAPHVIZ_EXTERNAL_LIBS FALSE)
set(GRAPHVIZ_INTERFACE_LIBS FALSE)
set(GRAPHVIZ_GENERATE_PER_TARGET FALSE)
set(GRAPHVIZ_GENERATE_DEPENDERS FALSE)
set(GRAPHVIZ_IGNORE_TARGETS "^layer_probe_" "^fuzz_" "_tests$" "^test_support" "^raftline_settings_writer$"
                            "^raftline_reliability$" "^raftline_sound_table$" "^raftline_font_atlas$" "^raftline_bench$")
