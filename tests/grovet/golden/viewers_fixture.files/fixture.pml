# grovet: the SDP residues of hyd2 esterase on chain B, coloured by average rank
# program: -
# command: grovet -i data/viewers.fasta -o out.txt -f data/viewers.tsv -s 0 --ref 'hyd2 esterase' --ref-start 40 --chain B --jalview fixture --pymol fixture.pml --chimerax fixture.cxc
# date: -
# To use: load a structure in PyMOL, then run this file (File > Run Script, or @ and its name).
# Left out, the reference has a gap there: SDP column 12.
# Colours by average rank, lower is stronger: up to 2 #a50f15, up to 4 #de2d26, up to 8 #fb6a4a, above 8 #fcae91.
set_color grovet_rank_up_to_2, [165, 15, 21]
set_color grovet_rank_up_to_4, [222, 45, 38]
set_color grovet_rank_up_to_8, [251, 106, 74]
set_color grovet_rank_above_8, [252, 174, 145]
select grovet_sdps, chain B and resi 41+45+53
color grovet_rank_up_to_2, chain B and resi 41+45+53
show sticks, grovet_sdps
label chain B and resi 41 and name CA, "N41 column 3 rank 1"
label chain B and resi 45 and name CA, "S45 column 7 rank 1"
label chain B and resi 53 and name CA, "Q53 column 16 rank 1"
deselect
