# grovet: the SDP residues of c1 on chain A, coloured by average rank
# program: -
# command: grovet -i data/sdp_small.fasta -o out.txt -f data/sdp_small.tsv -r 20 -c 0 --jalview none --pymol none.pml --chimerax none.cxc
# date: -
# To use: load a structure in PyMOL, then run this file (File > Run Script, or @ and its name).
# Nothing to select: the run found no SDP (no SDP predicted).
