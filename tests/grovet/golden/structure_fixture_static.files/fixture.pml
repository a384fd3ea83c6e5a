# grovet: the SDP residues on chain A of data/structure/structure.pdb, coloured by average rank
# program: -
# command: grovet -i data/structure/structure.fasta -o out.txt -f data/structure/structure.tsv -s 0 -r 100 -c 12 --structure data/structure/structure.pdb --tsv fixture --pymol fixture.pml --chimerax fixture.cxc --structure-out coloured.cif --html fixture.html --html-static
# date: -
# structure: data/structure/structure.pdb, chain A, through ref: 97.4 % identity, 39 of its 39 residues mapped
# To use: run this file in PyMOL from its folder (pymol and its name): it loads the structure first.
# Colours by average rank, lower is stronger: up to 2 #a50f15, up to 4 #de2d26, up to 8 #fb6a4a, above 8 #fcae91.
/cmd.load("data/structure/structure.pdb")
set_color grovet_rank_up_to_2, [165, 15, 21]
set_color grovet_rank_up_to_4, [222, 45, 38]
set_color grovet_rank_up_to_8, [251, 106, 74]
set_color grovet_rank_above_8, [252, 174, 145]
select grovet_sdps, chain A and resi \-1+7A+22+30
color grovet_rank_up_to_2, chain A and resi \-1+7A+22+30
show sticks, grovet_sdps
label chain A and resi \-1 and name CA, "K-1 column 2 rank 1"
label chain A and resi 7A and name CA, "Q7A column 11 rank 1"
label chain A and resi 22 and name CA, "L22 column 27 rank 1"
label chain A and resi 30 and name CA, "P30 column 35 rank 1"
deselect
