# grovet: the SDP residues on chain A of data/structure/structure.cif, coloured by average rank
# program: -
# command: grovet -i data/structure/structure.fasta -o out.txt -f data/structure/structure.tsv -s 0 --structure data/structure/structure.cif --tsv fixture --pymol fixture.pml --structure-out coloured.pdb --structure-score specificity_rank
# date: -
# structure: data/structure/structure.cif, chain A, through ref: 97.4 % identity, 39 of its 39 residues mapped
# To use: run this file in PyMOL from its folder (pymol and its name): it loads the structure first.
# Nothing to select: the run found no SDP (no SDP predicted).
/cmd.load("data/structure/structure.cif")
